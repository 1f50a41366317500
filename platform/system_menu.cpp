// The system menu's items: a plain list that the window backend shows.
#include <algorithm>

#include "platform/dialog_window.h"

namespace platform {

// The lookups below never match command 0. An item with that command, as Item{} gives unless Item
// sets another default, can never be found, changed, enabled or deleted.
void SystemMenu::AppendSeparator() { items_.push_back(Item{}); }

void SystemMenu::AppendItem(unsigned command, std::wstring text) {
  items_.push_back(Item{command, std::move(text), true});
}

// Only the first item with this command is renamed; false when none matches.
bool SystemMenu::ModifyItem(unsigned command, std::wstring text) {
  for (Item& item : items_)
    if (command != 0 && item.command == command) {
      item.text = std::move(text);
      return true;
    }
  return false;
}

// Erases just the first matching item, so a duplicate command stays in the list.
bool SystemMenu::DeleteItem(unsigned command) {
  const auto found = std::find_if(items_.begin(), items_.end(),
                                  [&](const Item& item) { return command != 0 && item.command == command; });
  if (found == items_.end()) return false;
  items_.erase(found);
  return true;
}

bool SystemMenu::EnableItem(unsigned command, bool enabled) {
  for (Item& item : items_)
    if (command != 0 && item.command == command) {
      item.enabled = enabled;
      return true;
    }
  return false;
}

// The pointer is into items_; appending or deleting an item can invalidate it.
const SystemMenu::Item* SystemMenu::Find(unsigned command) const {
  for (const Item& item : items_)
    if (command != 0 && item.command == command) return &item;
  return nullptr;
}

}  // namespace platform
