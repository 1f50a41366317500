#pragma once
// Dialog templates: the size, font, caption, style and controls of one
// dialog, kept as text in res/dialogs/ and built into the program. Positions
// and sizes are dialog units; a dialog converts them to pixels with the
// average character size of its font (DialogUnitsToPixels).
//
// The text format, one statement per line ('#' starts a comment line):
//   dialog <id>
//   size <width> <height>
//   font "<face>" <points>
//   caption "<text>"                       (optional)
//   style <word>...                        (popup child visible clipchildren
//                                           caption sysmenu modalframe)
//   control <id> <kind> "<text>" <x> <y> <width> <height> [<style word>...]
// Kinds: pushbutton defpushbutton radiobutton checkbox groupbox text
// whiterect etchedhorz bitmap icon edit comboboxex progress. Control style
// words: group tabstop notabstop disabled noprefix sunken border readonly
// multiline vscroll autovscroll autohscroll dropdownlist sort smooth
// transparent left right center notify. The text of a bitmap or icon control
// is "#<resource id>". Id -1 marks a control that code never addresses.
// Texts take the escapes \" \\ \n \r \t.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rect.h"

namespace platform {

enum class ControlKind {
  PushButton,
  DefPushButton,
  RadioButton,  // automatic radio button
  CheckBox,     // automatic check box
  GroupBox,
  Text,         // static text
  WhiteRect,    // static white rectangle
  EtchedHorz,   // static etched horizontal line
  Bitmap,       // static picture of a bitmap resource
  Icon,         // static picture of an icon resource
  Edit,
  ComboBoxEx,   // drop-down list with an image per item
  ProgressBar,
};

// Style bits of dialogs and controls.
namespace style {
// Controls.
inline constexpr std::uint32_t Group = 1u << 0;
inline constexpr std::uint32_t TabStop = 1u << 1;
inline constexpr std::uint32_t NoTabStop = 1u << 2;
inline constexpr std::uint32_t Disabled = 1u << 3;
inline constexpr std::uint32_t NoPrefix = 1u << 4;
inline constexpr std::uint32_t Sunken = 1u << 5;
inline constexpr std::uint32_t Border = 1u << 6;
inline constexpr std::uint32_t ReadOnly = 1u << 7;
inline constexpr std::uint32_t Multiline = 1u << 8;
inline constexpr std::uint32_t VScroll = 1u << 9;
inline constexpr std::uint32_t AutoVScroll = 1u << 10;
inline constexpr std::uint32_t AutoHScroll = 1u << 11;
inline constexpr std::uint32_t DropDownList = 1u << 12;
inline constexpr std::uint32_t Sort = 1u << 13;
inline constexpr std::uint32_t Smooth = 1u << 14;
inline constexpr std::uint32_t Transparent = 1u << 15;
inline constexpr std::uint32_t AlignLeft = 1u << 16;
inline constexpr std::uint32_t AlignRight = 1u << 17;
inline constexpr std::uint32_t AlignCenter = 1u << 18;
inline constexpr std::uint32_t Notify = 1u << 19;
// Dialogs.
inline constexpr std::uint32_t Popup = 1u << 20;
inline constexpr std::uint32_t Child = 1u << 21;
inline constexpr std::uint32_t Visible = 1u << 22;
inline constexpr std::uint32_t ClipChildren = 1u << 23;
inline constexpr std::uint32_t Caption = 1u << 24;
inline constexpr std::uint32_t SysMenu = 1u << 25;
inline constexpr std::uint32_t ModalFrame = 1u << 26;
}  // namespace style

struct ControlTemplate {
  int id = -1;
  ControlKind kind = ControlKind::Text;
  std::wstring text;
  int resource = 0;  // bitmap or icon resource of a picture control
  Rect bounds;       // dialog units
  std::uint32_t styles = 0;

  bool Has(std::uint32_t bits) const { return (styles & bits) == bits; }
};

struct DialogTemplate {
  int id = 0;
  int width = 0;  // dialog units
  int height = 0;
  std::wstring fontFace;
  int fontPoints = 0;
  std::wstring caption;
  std::uint32_t styles = 0;
  std::vector<ControlTemplate> controls;  // in creation (and tab) order

  bool Has(std::uint32_t bits) const { return (styles & bits) == bits; }
  // The control with `id`, or nullptr.
  const ControlTemplate* Find(int id) const;
};

// Parses the text form above. On a malformed text, returns nothing and sets
// `error` to a message naming the line ("line 4: unknown control kind 'x'").
std::optional<DialogTemplate> ParseDialogTemplate(std::string_view text, std::string& error);

// The built-in template `id`, parsed on first use; nullptr when the program
// has none (or it is malformed, which the tests of the built-in set catch).
// A ScopedDialogTemplate of the same id takes precedence.
const DialogTemplate* FindDialogTemplate(int id);

// Replaces the template of `replacement.id` while the object lives (tests
// that need a page of another size). Scopes nest; the innermost one wins.
class ScopedDialogTemplate {
 public:
  explicit ScopedDialogTemplate(DialogTemplate replacement);
  ~ScopedDialogTemplate();
  ScopedDialogTemplate(const ScopedDialogTemplate&) = delete;
  ScopedDialogTemplate& operator=(const ScopedDialogTemplate&) = delete;

 private:
  DialogTemplate replacement_;
};

// Average character width and height of a dialog's font, in pixels.
struct DialogBaseUnits {
  int x = 4;
  int y = 8;
};

// Converts a rectangle in dialog units to pixels the way the window system
// does: every edge separately, x by base x / 4 and y by base y / 8, rounded
// to the nearest pixel.
Rect DialogUnitsToPixels(const Rect& units, DialogBaseUnits base);

}  // namespace platform
