#pragma once
// Ids of the wizard's dialog templates (res/dialogs/), of their controls and
// of the localized strings the wizard shows (base ids of the French block).

namespace dlg {
inline constexpr int About = 100;
inline constexpr int Frame = 102;
inline constexpr int Start = 132;
inline constexpr int Path = 133;
inline constexpr int Shortcut = 134;
inline constexpr int Install = 135;
inline constexpr int Mode = 136;
inline constexpr int End = 137;
}  // namespace dlg

namespace ctl {
// Frame (buttons 1 and 2 are IDOK and IDCANCEL).
inline constexpr int Back = 3;
inline constexpr int Separator = 1002;
inline constexpr int PicturePanel = 1005;
// Every page.
inline constexpr int Status = 1003;
// Language page.
inline constexpr int Copyright = 1020;
inline constexpr int Welcome = 1016;
inline constexpr int LanguageLabel = 1022;
inline constexpr int LanguageBox = 1023;
// Mode page.
inline constexpr int ModeGroup = 1021;
inline constexpr int FastRadio = 1018;
inline constexpr int CustomRadio = 1019;
// Folder and shortcut pages.
inline constexpr int Browse = 1006;
inline constexpr int FolderEdit = 1007;
inline constexpr int FolderGroup = 1008;
inline constexpr int FolderLabel = 1009;
inline constexpr int DesktopCheck = 1010;
inline constexpr int MenuCheck = 1011;
inline constexpr int MenuGroup = 1012;
// Progress page.
inline constexpr int ProgressBar = 1014;
inline constexpr int LogBox = 1015;
// End page.
inline constexpr int EndText = 1016;
// About box.
inline constexpr int AboutVersion = 1019;
inline constexpr int AboutCopyright = 1020;
}  // namespace ctl

// The system-menu command of the About item.
inline constexpr unsigned IDM_ABOUTBOX = 0x0010;
// The program icon and the icon resource of the frame's window.
inline constexpr int kProgramIcon = 128;

namespace str {
inline constexpr int Installer = 1000;
inline constexpr int Ok = 1001;
inline constexpr int Cancel = 1002;
inline constexpr int AboutItem = 1003;
inline constexpr int Exit = 1004;
inline constexpr int Back = 1005;
inline constexpr int Next = 1006;
inline constexpr int Install = 1007;
inline constexpr int Browse = 1008;
inline constexpr int StartMenu = 1009;
inline constexpr int FolderSelection = 1010;
inline constexpr int SelectLanguage = 1014;
inline constexpr int InstallationMethod = 1015;
inline constexpr int QuickInstallation = 1016;
inline constexpr int AdvancedInstallation = 1017;
inline constexpr int ProductInstallation = 1100;
inline constexpr int UpdateFromTo = 1101;
inline constexpr int AlreadyInstalled = 1102;
inline constexpr int NewerInstalled = 1103;
inline constexpr int ConfirmReinstall = 1104;
inline constexpr int ContinueOrExit = 1105;
inline constexpr int ClickToContinue = 1106;
inline constexpr int ClickToExit = 1107;
inline constexpr int ClickToInstall = 1108;
inline constexpr int Copyright = 1109;
inline constexpr int ConfirmExit = 1110;
inline constexpr int SelectFolder = 1111;
inline constexpr int MenuShortcut = 1112;
inline constexpr int DesktopShortcut = 1113;
inline constexpr int InstallationComplete = 1120;
inline constexpr int InstallationOptions = 1122;
inline constexpr int SummaryFolder = 1123;
inline constexpr int SummaryMenu = 1124;
inline constexpr int SummaryDesktop = 1125;
}  // namespace str
