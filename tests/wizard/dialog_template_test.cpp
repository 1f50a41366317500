// Dialog templates: the text format, the built-in set, the conversion of
// dialog units, and the built-in pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/builtin_resources.h"
#include "platform/dialog_template.h"
#include "platform/resources.h"

namespace {

using platform::ControlKind;
using platform::DialogTemplate;
using platform::Rect;
namespace style = platform::style;

// The text exercises a comment line, a CRLF line end, backslash escapes inside quotes, a negative
// x, the id -1 and a "#137" picture text, so each parsed field below checks one of these rules.
TEST(DialogTemplateText, ReadsEveryStatement) {
  std::string error;
  // ParseDialogTemplate returns a result that tests false on failure, with the reason written into
  // `error`; on success it is read through `->`.
  const auto parsed = platform::ParseDialogTemplate(
      "# a comment\n"
      "dialog 4242\n"
      "size 120 60\r\n"
      "font \"MS Shell Dlg\" 8\n"
      "caption \"Say \\\"hi\\\"\"\n"
      "\n"
      "style popup caption sysmenu\n"
      "control 1 defpushbutton \"OK\" 10 40 50 14 tabstop\n"
      "control -1 bitmap \"#137\" -3 0 20 30\n"
      "control 7 text \"Line 1\\r\\nLigne 2 é\" 5 5 100 16 right noprefix disabled\n",
      error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->id, 4242);
  EXPECT_EQ(parsed->width, 120);
  EXPECT_EQ(parsed->height, 60);
  EXPECT_EQ(parsed->fontFace, L"MS Shell Dlg");
  EXPECT_EQ(parsed->fontPoints, 8);
  EXPECT_EQ(parsed->caption, L"Say \"hi\"");
  // The style line names popup, caption and sysmenu only, so Visible stays clear (next check): no
  // style is added by default.
  EXPECT_TRUE(parsed->Has(style::Popup | style::Caption | style::SysMenu));
  EXPECT_FALSE(parsed->Has(style::Visible));
  ASSERT_EQ(parsed->controls.size(), 3u);
  EXPECT_EQ(parsed->controls[0].kind, ControlKind::DefPushButton);
  // Rect::FromSize takes left, top, width and height, so this is the rect with right 60 and bottom
  // 54.
  EXPECT_EQ(parsed->controls[0].bounds, Rect::FromSize(10, 40, 50, 14));
  EXPECT_EQ(parsed->controls[1].id, -1);
  // The quoted "#137" of a picture control becomes the numeric resource id 137 rather than text.
  EXPECT_EQ(parsed->controls[1].resource, 137);
  EXPECT_EQ(parsed->controls[1].bounds.left, -3);
  const platform::ControlTemplate* text = parsed->Find(7);
  ASSERT_NE(text, nullptr);
  // The escaped \r\n turns into a real CR LF pair, and the non-ASCII letter survives the
  // conversion to wide text.
  EXPECT_EQ(text->text, L"Line 1\r\nLigne 2 é");
  EXPECT_TRUE(text->Has(style::AlignRight | style::NoPrefix | style::Disabled));
  // A control with id -1 exists (controls[1]), yet Find never returns it, so -1 works as "no id".
  EXPECT_EQ(parsed->Find(-1), nullptr) << "id -1 is never addressed";
}

// One malformed input paired with the exact message the parser must report, including its "line
// N:" prefix.
struct BadTemplate {
  const char* text;
  const char* error;
};

class DialogTemplateErrors : public ::testing::TestWithParam<BadTemplate> {};

// The message is compared whole, so any change in wording or line counting (lines start at 1)
// breaks these cases.
TEST_P(DialogTemplateErrors, NameTheLineAndTheFault) {
  std::string error;
  EXPECT_FALSE(platform::ParseDialogTemplate(GetParam().text, error));
  EXPECT_EQ(error, GetParam().error);
}

// The smallest head the parser accepts: dialog, size and font. Caption and style are optional.
constexpr const char* kHead = "dialog 5\nsize 10 10\nfont \"F\" 8\n";

// Errors found on a line carry its number. A missing statement is only known at the end of the
// text, so those messages have no line prefix. Empty text reports the missing 'dialog' statement.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialogTemplateErrors,
    ::testing::Values(
        BadTemplate{"size 10 10\n", "line 1: the first statement must be 'dialog <id>'"},
        BadTemplate{"dialog 0\n", "line 1: expected 'dialog <positive id>'"},
        BadTemplate{"dialog 5\ndialog 6\n", "line 2: second 'dialog' statement"},
        BadTemplate{"dialog 5\nsize 10 -1\n", "line 2: expected 'size <width> <height>' with positive numbers"},
        BadTemplate{"dialog 5\nsize 10 x\n", "line 2: expected 'size <width> <height>' with positive numbers"},
        BadTemplate{"dialog 5\nfont F 8\n", "line 2: expected 'font \"<face>\" <points>'"},
        BadTemplate{"dialog 5\nstyle popup floating\n", "line 2: unknown dialog style 'floating'"},
        BadTemplate{"dialog 5\nwindow 1\n", "line 2: unknown statement 'window'"},
        BadTemplate{"dialog 5\ncaption \"open\n", "line 2: text without closing quote"},
        BadTemplate{"dialog 5\ncaption \"a\\qb\"\n", "line 2: unknown escape '\\q'"},
        BadTemplate{"dialog 5\nsize 10 10\n", "no 'font' statement"},
        BadTemplate{"dialog 5\nfont \"F\" 8\n", "no 'size' statement"},
        BadTemplate{"", "no 'dialog' statement"}));

INSTANTIATE_TEST_SUITE_P(
    Controls, DialogTemplateErrors,
    ::testing::Values(
        BadTemplate{"dialog 5\ncontrol 1 buton \"x\" 0 0 1 1\n", "line 2: unknown control kind 'buton'"},
        BadTemplate{"dialog 5\ncontrol 1 text x 0 0 1 1\n", "line 2: the control text must be quoted"},
        BadTemplate{"dialog 5\ncontrol 1 text \"x\" 0 0 1\n",
                    "line 2: expected 'control <id> <kind> \"<text>\" <x> <y> <width> <height> [styles]'"},
        BadTemplate{"dialog 5\ncontrol 1 text \"x\" 0 0 -1 1\n", "line 2: bad control position or size"},
        BadTemplate{"dialog 5\ncontrol 0 text \"x\" 0 0 1 1\n", "line 2: control id must be positive or -1"},
        BadTemplate{"dialog 5\ncontrol 1 text \"x\" 0 0 1 1 shiny\n", "line 2: unknown control style 'shiny'"},
        BadTemplate{"dialog 5\ncontrol 1 bitmap \"137\" 0 0 1 1\n",
                    "line 2: a picture control's text must be \"#<resource id>\""},
        BadTemplate{"dialog 5\ncontrol 3 text \"a\" 0 0 1 1\ncontrol 3 edit \"\" 0 0 1 1\n",
                    "line 3: control id 3 used twice"}));

// With only the head the result is valid and has no controls.
TEST(DialogTemplateText, HeadAloneIsAnEmptyDialog) {
  std::string error;
  const auto parsed = platform::ParseDialogTemplate(kHead, error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_TRUE(parsed->controls.empty());
}

// Expected facts for one built-in template: its id, its size in dialog units, its control count
// and whether it is a child page.
struct BuiltIn {
  int id;
  int width, height;
  std::size_t controls;
  bool child;
};

class BuiltInTemplates : public ::testing::TestWithParam<BuiltIn> {};

// Each built-in uses the same font. Child pages must also be hidden and hold a Text control with
// id 1003.
TEST_P(BuiltInTemplates, HaveTheirSizeAndControls) {
  const BuiltIn& b = GetParam();
  const DialogTemplate* t = platform::FindDialogTemplate(b.id);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->id, b.id);
  EXPECT_EQ(t->width, b.width);
  EXPECT_EQ(t->height, b.height);
  EXPECT_EQ(t->controls.size(), b.controls);
  EXPECT_EQ(t->fontFace, L"MS Shell Dlg");
  EXPECT_EQ(t->fontPoints, 8);
  EXPECT_EQ(t->Has(style::Child), b.child);
  // This fails only when a template is both Visible and a child page; top-level templates may be
  // visible.
  EXPECT_FALSE(t->Has(style::Visible) && b.child) << "pages are created hidden";
  if (b.child) {
    ASSERT_NE(t->Find(1003), nullptr) << "every page has its Status line";
    EXPECT_EQ(t->Find(1003)->kind, ControlKind::Text);
  }
}

// Ids 100 and 102 are top-level dialogs; ids 132 to 137 are the child pages.
INSTANTIATE_TEST_SUITE_P(All, BuiltInTemplates,
                         ::testing::Values(BuiltIn{100, 192, 141, 9, false}, BuiltIn{102, 273, 139, 6, false},
                                           BuiltIn{132, 251, 84, 5, true}, BuiltIn{133, 278, 86, 5, true},
                                           BuiltIn{134, 278, 105, 6, true}, BuiltIn{135, 219, 97, 3, true},
                                           BuiltIn{136, 279, 82, 4, true}, BuiltIn{137, 242, 56, 2, true}));

// Frame 102 layout: the buttons sit at y 118, below a 1-unit separator at y 112 that is 272 wide.
// The picture panel 1005 starts at x -3 and is 67 wide, so its right edge is 64. The bitmap inside
// it, at 3 with width 58, ends at 61, within the panel.
TEST(BuiltInTemplates, FrameHoldsThePicturePanelAndButtons) {
  const DialogTemplate* frame = platform::FindDialogTemplate(102);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->Has(style::Popup | style::Visible | style::Caption | style::SysMenu | style::ModalFrame));
  EXPECT_EQ(frame->Find(1)->kind, ControlKind::DefPushButton);
  EXPECT_EQ(frame->Find(1)->bounds, Rect::FromSize(138, 118, 66, 14));
  EXPECT_EQ(frame->Find(3)->bounds, Rect::FromSize(69, 118, 66, 14));
  EXPECT_EQ(frame->Find(2)->bounds, Rect::FromSize(216, 118, 50, 14));
  EXPECT_EQ(frame->Find(1005)->bounds, Rect::FromSize(-3, 0, 67, 112));
  EXPECT_EQ(frame->Find(1002)->bounds, Rect::FromSize(1, 112, 272, 1));
  const auto bitmap = std::find_if(frame->controls.begin(), frame->controls.end(),
                                   [](const auto& c) { return c.kind == ControlKind::Bitmap; });
  ASSERT_NE(bitmap, frame->controls.end());
  EXPECT_EQ(bitmap->resource, 137);
  EXPECT_EQ(bitmap->bounds, Rect::FromSize(3, 3, 58, 105));

  // Pages 133 and 134 share control id 1007 but differ in ReadOnly, so the style belongs to the
  // template, not to the id.
  const DialogTemplate* progress = platform::FindDialogTemplate(135);
  EXPECT_TRUE(progress->Find(1015)->Has(style::Multiline | style::ReadOnly | style::VScroll | style::NoTabStop));
  EXPECT_EQ(platform::FindDialogTemplate(132)->Find(1023)->kind, ControlKind::ComboBoxEx);
  EXPECT_TRUE(platform::FindDialogTemplate(134)->Find(1007)->Has(style::ReadOnly));
  EXPECT_FALSE(platform::FindDialogTemplate(133)->Find(1007)->Has(style::ReadOnly));
  // The caption keeps "%1" literally; the parser does not expand it.
  EXPECT_EQ(platform::FindDialogTemplate(100)->caption, L"About '%1'");
}

// A ScopedDialogTemplate makes FindDialogTemplate return its template for that id while it lives.
// Scopes nest with the inner one winning, and ending a scope restores the one before. The width
// stays 400 after `larger` becomes 500, which shows each scope keeps its own copy.
TEST(BuiltInTemplates, ScopedReplacementWinsWhileItLives) {
  DialogTemplate larger = *platform::FindDialogTemplate(136);
  larger.width = 400;
  {
    platform::ScopedDialogTemplate outer(larger);
    EXPECT_EQ(platform::FindDialogTemplate(136)->width, 400);
    larger.width = 500;
    {
      platform::ScopedDialogTemplate inner(larger);
      EXPECT_EQ(platform::FindDialogTemplate(136)->width, 500);
    }
    EXPECT_EQ(platform::FindDialogTemplate(136)->width, 400);
  }
  EXPECT_EQ(platform::FindDialogTemplate(136)->width, 279);
  // An id with neither a built-in nor a scoped template gives null.
  EXPECT_EQ(platform::FindDialogTemplate(9999), nullptr);
}

// One conversion case: a rect in dialog units, the base units, and the expected rect in pixels.
struct UnitsCase {
  Rect units;
  platform::DialogBaseUnits base;
  Rect pixels;
};

class DialogUnits : public ::testing::TestWithParam<UnitsCase> {};

// Every case fits x edges times base.x / 4 and y edges times base.y / 8, rounded half away from
// zero. For {-1,-1,0,0} with {6,12}: -6/4 = -1.5 becomes -2. For the frame's OK button with
// {6,13}: 118*13/8 = 191.75 becomes 192, and 132*13/8 = 214.5 becomes 215.
TEST_P(DialogUnits, ConvertEachEdgeRoundingHalvesAway) {
  EXPECT_EQ(platform::DialogUnitsToPixels(GetParam().units, GetParam().base), GetParam().pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DialogUnits,
    ::testing::Values(UnitsCase{{0, 0, 4, 8}, {7, 14}, {0, 0, 7, 14}},
                      UnitsCase{{-3, 0, 64, 112}, {7, 14}, {-5, 0, 112, 196}},
                      UnitsCase{{1, 1, 2, 3}, {6, 13}, {2, 2, 3, 5}},  // 1.5 -> 2, 1.625 -> 2, 4.875 -> 5
                      UnitsCase{{-1, -1, 0, 0}, {6, 12}, {-2, -2, 0, 0}},
                      UnitsCase{{138, 118, 204, 132}, {6, 13}, {207, 192, 306, 215}}));

// Width, height and colour type of a PNG image, from its header.
struct PngHeader {
  // The defaults are 0 and -1, so a resource that fails the header check shows up as a mismatch in
  // every field.
  std::uint32_t width = 0, height = 0;
  int bitDepth = 0, colourType = -1;
};

// Checks that the data holds at least 26 bytes and that bytes 1 to 3 spell "PNG" (byte 0 is not
// checked). It then reads the IHDR fields at their fixed PNG offsets: width at 16 and height at
// 20, both big-endian, then bit depth at 24 and colour type at 25.
PngHeader ReadPngHeader(const platform::BuiltinResource& r) {
  PngHeader h;
  if (r.size < 26 || r.data[1] != 'P' || r.data[2] != 'N' || r.data[3] != 'G') return h;
  // The 32-bit value is assembled from four bytes, most significant first.
  const auto be32 = [&](std::size_t at) {
    return std::uint32_t{r.data[at]} << 24 | std::uint32_t{r.data[at + 1]} << 16 | std::uint32_t{r.data[at + 2]} << 8 |
           std::uint32_t{r.data[at + 3]};
  };
  h.width = be32(16);
  h.height = be32(20);
  h.bitDepth = r.data[24];
  h.colourType = r.data[25];
  return h;
}

// Icons 141 to 161 each hold exactly one 18 by 12 image, except 159, which has none. The ImageList
// test in the dialog layer relies on this gap.
TEST(BuiltInPictures, FlagsAreEighteenByTwelveTrueColourWithoutIcon159) {
  for (std::uint32_t id = 141; id <= 161; ++id) {
    SCOPED_TRACE(id);
    const auto found = platform::FindBuiltinResources(platform::restype::Icon, id);
    if (id == 159) {
      EXPECT_TRUE(found.empty());
      continue;
    }
    ASSERT_EQ(found.size(), 1u);
    const PngHeader h = ReadPngHeader(found[0]);
    EXPECT_EQ(h.width, 18u);
    EXPECT_EQ(h.height, 12u);
    EXPECT_EQ(h.bitDepth, 8);
    EXPECT_EQ(h.colourType, 2) << "RGB, 24 bits a pixel";
  }
}

// The sizes vector is compared in order, so icon 128's images must come back smallest first and
// all square. Bitmap 137, the one placed in the frame's picture control, must be taller than it is
// wide.
TEST(BuiltInPictures, ProgramIconHasSeveralSizesAndTheWizardBitmapExists) {
  const auto icon = platform::FindBuiltinResources(platform::restype::Icon, 128);
  std::vector<std::uint32_t> sizes;
  for (const auto& image : icon) {
    const PngHeader h = ReadPngHeader(image);
    EXPECT_EQ(h.width, h.height);
    sizes.push_back(h.width);
  }
  EXPECT_EQ(sizes, (std::vector<std::uint32_t>{16, 24, 32, 48, 64, 128, 256}));
  const auto bitmap = platform::FindBuiltinResources(platform::restype::Bitmap, 137);
  ASSERT_EQ(bitmap.size(), 1u);
  const PngHeader h = ReadPngHeader(bitmap[0]);
  EXPECT_GT(h.height, h.width) << "a tall panel";
  EXPECT_EQ(h.colourType, 2);
}

}  // namespace
