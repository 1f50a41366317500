// The About box: its texts from a version resource and from the string table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/file_version_info.h"
#include "app/languages.h"
#include "app/strings.h"
#include "app/version_resource.h"
#include "wizard/about_dlg.h"
#include "wizard/gui_fixture.h"
#include "wizard/wizard_ids.h"

namespace qvtest {
namespace {

// A version block with one string table for `translation`.
FileVersionInfo Version(VersionTranslation translation, std::vector<VersionString> strings) {
  VersionResource resource;
  resource.fixed = FixedFileInfo{};
  resource.fixed->fileVersion = 0x0002000400010001ull;
  resource.translations = {translation};
  // The table key is derived from the translation, so it always matches the one translation
  // listed.
  resource.stringTables = {{TranslationKey(translation), std::move(strings)}};
  // The resource is parsed from its built bytes, the same way a version read from a file is
  // handled.
  return FileVersionInfo::FromBlock(*BuildVersionResource(resource));
}

struct AboutCase {
  const char* name;
  FileVersionInfo version;
  std::wstring versionLine;
  std::wstring copyrightLine;
};

class AboutBoxTest : public GuiTest, public ::testing::WithParamInterface<AboutCase> {};

TEST_P(AboutBoxTest, ShowsTheVersionResourceOrKeepsTheTemplateTexts) {
  CAboutDlg about(GetParam().version);
  ASSERT_TRUE(about.Create(nullptr));
  EXPECT_EQ(about.GetItemText(ctl::AboutVersion), GetParam().versionLine);
  EXPECT_EQ(about.GetItemText(ctl::AboutCopyright), GetParam().copyrightLine);
  EXPECT_EQ(about.GetWindowText(), L"About 'Installer'");
  EXPECT_EQ(about.GetItemText(IDOK), L"OK");
}

const std::vector<VersionString> kSetupStrings = {{L"ProductName", L"Install"},
                                                  {L"ProductVersion", L"2.04a"},
                                                  {L"LegalCopyright", L"Copyright © 2026 Quorvane"}};

INSTANTIATE_TEST_SUITE_P(
    Resources, AboutBoxTest,
    ::testing::Values(AboutCase{"Unicode", Version({0x0400, 1200}, kSetupStrings), L"Install 2.04a",
                                L"Copyright © 2026 Quorvane"},
                      AboutCase{"NoUnicodeTranslation", Version({0x0409, 1252}, kSetupStrings), L"Install",
                                L"Copyright © Quorvane"},
                      AboutCase{"NoResource", FileVersionInfo(), L"Install", L"Copyright © Quorvane"}),
    [](const ::testing::TestParamInfo<AboutCase>& param) { return std::string(param.param.name); });

TEST_F(GuiTest, AboutBoxFollowsTheInterfaceLanguageButNotTheVersionLines) {
  // The interface language is set before the dialog is created, so its texts load in German.
  SetCurrentLanguage(kGerman);
  const FileVersionInfo version = Version({0x0400, 1200}, kSetupStrings);
  CAboutDlg about(version);
  ASSERT_TRUE(about.Create(nullptr));
  // The caption is the AboutItem string filled with the localized Installer name, so it differs
  // from the English caption.
  EXPECT_EQ(about.GetWindowText(), LoadLocalizedString(str::AboutItem, {LoadLocalizedString(str::Installer)}));
  EXPECT_NE(about.GetWindowText(), L"About 'Installer'");
  EXPECT_EQ(about.GetItemText(IDOK), LoadLocalizedString(str::Ok));
  // The version lines still come from the resource, not from the localized strings.
  EXPECT_EQ(about.GetItemText(ctl::AboutVersion), L"Install 2.04a");
  EXPECT_EQ(about.GetItemText(ctl::AboutCopyright), L"Copyright © 2026 Quorvane");
}

}  // namespace
}  // namespace qvtest
