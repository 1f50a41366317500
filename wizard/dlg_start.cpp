// The language and welcome page.
#include "wizard/dlg_start.h"

#include <algorithm>

#include "app/apply_language.h"
#include "app/install_settings.h"
#include "app/product.h"
#include "app/strings.h"
#include "wizard/wizard_ids.h"

namespace {

// Flag icons of the twenty interface languages, by language code.
constexpr int kFlagIcons[kLanguageCount] = {144, 145, 141, 143, 148, 147, 142, 149, 150, 151,
                                            152, 146, 153, 154, 155, 156, 157, 158, 160, 161};
// The read-back buffer of an item's text holds 255 characters and a NUL.
constexpr std::size_t kItemTextBuffer = 256;

}  // namespace

CDlgStart::CDlgStart() : WizardPage(dlg::Start) {}

// The table is indexed by language code; a code outside 0 to kLanguageCount-1 gives icon 0 rather
// than reading past the table.
int CDlgStart::FlagIcon(LanguageCode code) {
  return code >= 0 && code < kLanguageCount ? kFlagIcons[code] : 0;
}

bool CDlgStart::OnInitDialog() {
  WizardPage::OnInitDialog();
  platform::ComboBoxExControl box = LanguageBox();
  box.SetImageList(&FlagImages);
  // counter is the next insertion position, so items keep code order even though languages missing
  // from ProductLanguages are skipped; selected stays -1 when the current language is not offered.
  int counter = 0;
  int selected = -1;
  for (LanguageCode code = 0; code < kLanguageCount; ++code) {
    if ((ProductLanguages & (1u << code)) == 0) continue;
    // The icon's index in FlagImages serves as both the normal and the selected image, and the
    // language code is stored as the item's value for OnSelectionChange to read back.
    const int image = FlagImages.AddIcon(FlagIcon(code));
    const int index = box.InsertItem(counter++, LanguageNativeName(code), image, image, code);
    if (code == CurrentLanguage().Code()) selected = index;
  }
  // The open list is sized to the widest name, each measured as at most 255 characters, the most
  // an item's read-back holds; a text that cannot be read counts as empty.
  int widest = 0;
  for (int i = 0; i < box.GetCount(); ++i) {
    std::wstring text = box.GetItemText(i).value_or(std::wstring());
    if (text.size() >= kItemTextBuffer) text.resize(kItemTextBuffer - 1);
    widest = std::max(widest, TextWidth(text));
  }
  // kDropDownExtra is added to the widest text, and the max with 0 keeps the width from going
  // negative.
  box.SetDroppedWidth(std::max(0, widest + kDropDownExtra));
  box.SetCurSel(selected);
  return true;
}

bool CDlgStart::OnCommand(int id, int code) {
  if (id == ctl::LanguageBox && code == platform::kSelectionChanged) {
    OnSelectionChange();
    return true;
  }
  return WizardPage::OnCommand(id, code);
}

void CDlgStart::OnSelectionChange() {
  platform::ComboBoxExControl box = LanguageBox();
  const int selection = box.GetCurSel();
  // A negative index means no item is selected, so nothing is applied.
  if (selection < 0) return;
  // The item value is the language code stored by OnInitDialog; ApplyLanguage runs only when that
  // value can be read.
  if (const std::optional<std::intptr_t> value = box.GetItemValue(selection))
    ApplyLanguage(static_cast<LanguageCode>(*value));
}

void CDlgStart::UpdateTexts() {
  const InstallSettings& settings = Settings();
  const std::wstring name = ProductDisplayName(true);
  const std::wstring& previous = settings.PreviousVersionText;
  const std::wstring next = LoadLocalizedString(str::Next);
  const std::wstring cancel = LoadLocalizedString(str::Cancel);
  std::wstring welcome;
  std::wstring status;
  // Same asks to confirm a reinstall, Older names both versions, Newer pairs the product text with
  // the installed version and an exit prompt naming Cancel, and None or any other value gives the
  // plain welcome.
  switch (settings.PreviousInstallState) {
    case PreviousInstallState::Same:
      welcome = LoadLocalizedString(str::AlreadyInstalled, {name}) + L"\r\n" + LoadLocalizedString(str::ConfirmReinstall);
      status = LoadLocalizedString(str::ContinueOrExit, {next, cancel});
      break;
    case PreviousInstallState::Older:
      welcome = LoadLocalizedString(str::UpdateFromTo, {previous, name});
      status = LoadLocalizedString(str::ClickToContinue, {next});
      break;
    case PreviousInstallState::Newer:
      welcome = LoadLocalizedString(str::ProductInstallation, {name}) + L"\r\n" +
                LoadLocalizedString(str::NewerInstalled, {previous});
      status = LoadLocalizedString(str::ClickToExit, {cancel});
      break;
    case PreviousInstallState::None:
    default:
      welcome = LoadLocalizedString(str::ProductInstallation, {name});
      status = LoadLocalizedString(str::ClickToContinue, {next});
      break;
  }
  SetItemText(ctl::Welcome, welcome);
  SetItemText(ctl::Status, status);
  SetItemText(ctl::Copyright, LoadLocalizedString(str::Copyright, {name}));
  SetItemText(ctl::LanguageLabel, LoadLocalizedString(str::SelectLanguage));
}

void CDlgStart::ShiftLayout(int dw, int dh) {
  GrowItem(ctl::LanguageBox, dw, 0);
  GrowItem(ctl::Copyright, dw, 0);
  GrowItem(ctl::Welcome, dw, dh);
  ShiftStatusLine(dw, dh);
}
