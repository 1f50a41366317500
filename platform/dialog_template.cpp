// Parsing of the dialog templates and the table of built-in ones.
#include "platform/dialog_template.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "platform/builtin_resources.h"
#include "platform/resources.h"
#include "platform/text.h"

namespace platform {
namespace {

// A style keyword of the template language and the bits it ORs into a styles field.
struct Word {
  std::string_view name;
  std::uint32_t bits;
};

// Words allowed after the eighth token of a 'control' statement. Matching is exact and
// case-sensitive, so "TabStop" is refused as unknown.
constexpr Word kControlStyles[] = {
    {"group", style::Group},         {"tabstop", style::TabStop},
    {"notabstop", style::NoTabStop}, {"disabled", style::Disabled},
    {"noprefix", style::NoPrefix},   {"sunken", style::Sunken},
    {"border", style::Border},       {"readonly", style::ReadOnly},
    {"multiline", style::Multiline}, {"vscroll", style::VScroll},
    {"autovscroll", style::AutoVScroll}, {"autohscroll", style::AutoHScroll},
    {"dropdownlist", style::DropDownList}, {"sort", style::Sort},
    {"smooth", style::Smooth},       {"transparent", style::Transparent},
    {"left", style::AlignLeft},      {"right", style::AlignRight},
    {"center", style::AlignCenter},  {"notify", style::Notify},
};

// Words of a dialog 'style' statement. FindWord ORs into result.styles, so several 'style' lines
// add up instead of replacing each other.
constexpr Word kDialogStyles[] = {
    {"popup", style::Popup},     {"child", style::Child},         {"visible", style::Visible},
    {"clipchildren", style::ClipChildren}, {"caption", style::Caption}, {"sysmenu", style::SysMenu},
    {"modalframe", style::ModalFrame},
};

struct KindName {
  std::string_view name;
  ControlKind kind;
};

// The third token of a 'control' statement must be unquoted and equal one of these names.
constexpr KindName kKinds[] = {
    {"pushbutton", ControlKind::PushButton}, {"defpushbutton", ControlKind::DefPushButton},
    {"radiobutton", ControlKind::RadioButton}, {"checkbox", ControlKind::CheckBox},
    {"groupbox", ControlKind::GroupBox},     {"text", ControlKind::Text},
    {"whiterect", ControlKind::WhiteRect},   {"etchedhorz", ControlKind::EtchedHorz},
    {"bitmap", ControlKind::Bitmap},         {"icon", ControlKind::Icon},
    {"edit", ControlKind::Edit},             {"comboboxex", ControlKind::ComboBoxEx},
    {"progress", ControlKind::ProgressBar},
};

// One token of a statement: a bare word or number, or a quoted text.
struct Token {
  std::string text;
  bool quoted = false;
};

// Splits a line into tokens; false with `error` set on a bad quote or escape.
bool Tokenize(std::string_view line, std::vector<Token>& tokens, std::string& error) {
  // Space, tab and carriage return separate tokens. Any other character starts a token, so a line
  // that is not blank always yields at least one token.
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    Token token;
    if (c == '"') {
      token.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d != '\\') {
          token.text += d;
          continue;
        }
        // A backslash at the very end of the line leaves `closed` false and is reported as a
        // missing closing quote.
        if (i >= line.size()) break;
        switch (line[i++]) {
          case '"': token.text += '"'; break;
          case '\\': token.text += '\\'; break;
          case 'n': token.text += '\n'; break;
          case 'r': token.text += '\r'; break;
          case 't': token.text += '\t'; break;
          default:
            // line[i - 1] is the character after the backslash, already consumed by the switch.
            error = "unknown escape '\\" + std::string(1, line[i - 1]) + "'";
            return false;
        }
      }
      if (!closed) {
        error = "text without closing quote";
        return false;
      }
    } else {
      // A bare token also ends at a quote: size"x" gives the bare token size, then the quoted
      // token x.
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '"')
        token.text += line[i++];
    }
    tokens.push_back(std::move(token));
  }
  return true;
}

// The whole token must be a decimal number within -32768..32767. "0x10" stops strtol at 'x' and is
// refused. A value beyond long is clamped by strtol and then fails the range check.
bool ParseInt(const Token& token, int& value) {
  if (token.quoted || token.text.empty()) return false;
  const char* begin = token.text.c_str();
  char* end = nullptr;
  const long parsed = std::strtol(begin, &end, 10);
  if (*end != '\0' || parsed < -32768 || parsed > 32767) return false;
  value = static_cast<int>(parsed);
  return true;
}

// On a match the word's bits are ORed into `bits`. An unknown word returns false and leaves `bits`
// unchanged.
template <std::size_t N>
bool FindWord(const Word (&table)[N], std::string_view name, std::uint32_t& bits) {
  for (const Word& w : table)
    if (w.name == name) {
      bits |= w.bits;
      return true;
    }
  return false;
}

// Parses one statement into `result`; false with `error` set.
bool ParseStatement(const std::vector<Token>& t, DialogTemplate& result, bool& sawDialog, bool& sawSize,
                    bool& sawFont, std::string& error) {
  // t[0] exists: ParseDialogTemplate passes only lines with a non-blank character, and each of
  // these yields a token.
  const std::string& keyword = t[0].text;
  if (t[0].quoted) {
    error = "a statement starts with a keyword";
    return false;
  }
  // Every statement must come after 'dialog'. 'size', 'font' and 'caption' may repeat, and the
  // last one wins.
  if (keyword != "dialog" && !sawDialog) {
    error = "the first statement must be 'dialog <id>'";
    return false;
  }
  if (keyword == "dialog") {
    if (sawDialog || t.size() != 2 || !ParseInt(t[1], result.id) || result.id <= 0) {
      error = sawDialog ? "second 'dialog' statement" : "expected 'dialog <positive id>'";
      return false;
    }
    sawDialog = true;
    return true;
  }
  if (keyword == "size") {
    if (t.size() != 3 || !ParseInt(t[1], result.width) || !ParseInt(t[2], result.height) ||
        result.width <= 0 || result.height <= 0) {
      error = "expected 'size <width> <height>' with positive numbers";
      return false;
    }
    sawSize = true;
    return true;
  }
  if (keyword == "font") {
    if (t.size() != 3 || !t[1].quoted || t[1].text.empty() || !ParseInt(t[2], result.fontPoints) ||
        result.fontPoints <= 0) {
      error = "expected 'font \"<face>\" <points>'";
      return false;
    }
    result.fontFace = FromUtf8(t[1].text);
    sawFont = true;
    return true;
  }
  if (keyword == "caption") {
    if (t.size() != 2 || !t[1].quoted) {
      error = "expected 'caption \"<text>\"'";
      return false;
    }
    result.caption = FromUtf8(t[1].text);
    return true;
  }
  if (keyword == "style") {
    for (std::size_t i = 1; i < t.size(); ++i)
      if (t[i].quoted || !FindWord(kDialogStyles, t[i].text, result.styles)) {
        error = "unknown dialog style '" + t[i].text + "'";
        return false;
      }
    return true;
  }
  if (keyword == "control") {
    if (t.size() < 8) {
      error = "expected 'control <id> <kind> \"<text>\" <x> <y> <width> <height> [styles]'";
      return false;
    }
    ControlTemplate control;
    // -1 marks a control without an id. Such controls may repeat, while 0 and ids below -1 are
    // refused.
    if (!ParseInt(t[1], control.id) || control.id == 0 || control.id < -1) {
      error = "control id must be positive or -1";
      return false;
    }
    const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                   [&](const KindName& k) { return !t[2].quoted && k.name == t[2].text; });
    if (kind == std::end(kKinds)) {
      error = "unknown control kind '" + t[2].text + "'";
      return false;
    }
    control.kind = kind->kind;
    if (!t[3].quoted) {
      error = "the control text must be quoted";
      return false;
    }
    int x = 0, y = 0, w = 0, h = 0;
    if (!ParseInt(t[4], x) || !ParseInt(t[5], y) || !ParseInt(t[6], w) || !ParseInt(t[7], h) || w < 0 ||
        h < 0) {
      error = "bad control position or size";
      return false;
    }
    control.bounds = Rect::FromSize(x, y, w, h);
    // A picture control names its resource in the text: "#12" becomes the bare token "12", so
    // resource 12. "#" alone gives an empty token, which ParseInt refuses.
    if (control.kind == ControlKind::Bitmap || control.kind == ControlKind::Icon) {
      Token number{t[3].text.size() > 1 ? t[3].text.substr(1) : std::string(), false};
      if (t[3].text.empty() || t[3].text[0] != '#' || !ParseInt(number, control.resource) ||
          control.resource <= 0) {
        error = "a picture control's text must be \"#<resource id>\"";
        return false;
      }
    } else {
      control.text = FromUtf8(t[3].text);
    }
    for (std::size_t i = 8; i < t.size(); ++i)
      if (t[i].quoted || !FindWord(kControlStyles, t[i].text, control.styles)) {
        error = "unknown control style '" + t[i].text + "'";
        return false;
      }
    // Only real ids are checked for duplicates; Find never matches -1.
    if (control.id != -1 && result.Find(control.id) != nullptr) {
      error = "control id " + std::to_string(control.id) + " used twice";
      return false;
    }
    // Controls keep file order. ExchangeRadio walks this order to find the members of a radio
    // group.
    result.controls.push_back(std::move(control));
    return true;
  }
  error = "unknown statement '" + keyword + "'";
  return false;
}

// Innermost replacement first.
std::vector<const DialogTemplate*>& Replacements() {
  static std::vector<const DialogTemplate*> replacements;
  return replacements;
}

}  // namespace

const ControlTemplate* DialogTemplate::Find(int controlId) const {
  // Controls with id -1 can never be looked up by id.
  if (controlId == -1) return nullptr;
  for (const ControlTemplate& c : controls)
    if (c.id == controlId) return &c;
  return nullptr;
}

std::optional<DialogTemplate> ParseDialogTemplate(std::string_view text, std::string& error) {
  DialogTemplate result;
  bool sawDialog = false, sawSize = false, sawFont = false;
  int lineNumber = 0;
  std::size_t start = 0;
  // The `<=` lets a last line without '\n' be parsed. Text ending in '\n' yields a final empty
  // line, which is skipped. Empty text reaches the check for a missing 'dialog' statement.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    const std::size_t first = line.find_first_not_of(" \t\r");
    // Only a '#' as the first non-blank character makes a comment. A '#' later in the line is read
    // as part of the tokens.
    if (first == std::string_view::npos || line[first] == '#') continue;
    std::vector<Token> tokens;
    std::string message;
    if (!Tokenize(line, tokens, message) ||
        !ParseStatement(tokens, result, sawDialog, sawSize, sawFont, message)) {
      // lineNumber counts every line, blank and comment lines included, starting at 1.
      error = "line " + std::to_string(lineNumber) + ": " + message;
      return std::nullopt;
    }
  }
  // When several statements are missing, 'dialog' is reported first, then 'size', then 'font'.
  if (!sawDialog || !sawSize || !sawFont) {
    error = !sawDialog ? "no 'dialog' statement" : !sawSize ? "no 'size' statement" : "no 'font' statement";
    return std::nullopt;
  }
  error.clear();
  return result;
}

// Replacements are searched before the cache and are never cached themselves. A
// ScopedDialogTemplate therefore takes effect at once and stops when it is destroyed.
const DialogTemplate* FindDialogTemplate(int id) {
  for (const DialogTemplate* replacement : Replacements())
    if (replacement->id == id) return replacement;
  // Parsed once per id; a missing or malformed one is remembered as nullptr.
  static std::map<int, std::unique_ptr<DialogTemplate>> parsed;
  const auto known = parsed.find(id);
  if (known != parsed.end()) return known->second.get();
  // The slot is created before any lookup or parse. A missing resource or a failed parse thus
  // leaves nullptr cached, and later calls return it from the find above.
  std::unique_ptr<DialogTemplate>& slot = parsed[id];
  // Only the first built-in resource with this id is parsed.
  const std::vector<BuiltinResource> found = FindBuiltinResources(restype::Dialog, static_cast<std::uint32_t>(id));
  if (found.empty()) return nullptr;
  std::string error;
  std::optional<DialogTemplate> result = ParseDialogTemplate(
      std::string_view(reinterpret_cast<const char*>(found.front().data), found.front().size), error);
  // A template whose 'dialog' statement names a different id counts as missing.
  if (result && result->id == id) slot = std::make_unique<DialogTemplate>(std::move(*result));
  return slot.get();
}

ScopedDialogTemplate::ScopedDialogTemplate(DialogTemplate replacement) : replacement_(std::move(replacement)) {
  // Insertion at the front makes the innermost scope win when several replacements share an id.
  Replacements().insert(Replacements().begin(), &replacement_);
}

ScopedDialogTemplate::~ScopedDialogTemplate() {
  auto& list = Replacements();
  // Removal is by address, so scopes need not end in strict reverse order.
  list.erase(std::remove(list.begin(), list.end(), &replacement_), list.end());
}

Rect DialogUnitsToPixels(const Rect& units, DialogBaseUnits base) {
  // MulDiv rounding: halves away from zero.
  const auto scale = [](int value, int numerator, int denominator) {
    // The product is taken in long long so that a large coordinate times a base unit cannot
    // overflow int.
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : -((-product + half) / denominator));
  };
  return Rect{scale(units.left, base.x, 4), scale(units.top, base.y, 8), scale(units.right, base.x, 4),
              scale(units.bottom, base.y, 8)};
}

}  // namespace platform
