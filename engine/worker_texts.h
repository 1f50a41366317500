#pragma once
// Base ids of the texts the install worker writes to the progress view.

namespace worker_text {
inline constexpr int Next = 1006;
inline constexpr int Ok = 1011;
inline constexpr int Failed = 1012;
inline constexpr int ExamplesFolder = 1018;      // "%1 Examples"
inline constexpr int ClickToContinue = 1106;     // "Click on '%1' to continue."
inline constexpr int Preparing = 1114;           // "Preparing Installation..."
inline constexpr int CopyingFile = 1115;         // "Copying File  %1..."
inline constexpr int Shortcuts = 1117;           // "Shortcuts Creation..."
inline constexpr int RegistryData = 1118;        // "Registry Data Writing..."
inline constexpr int InstallationData = 1119;    // "Installation Data Writing..."
inline constexpr int InstallationFailed = 1121;  // "Installation failed (Error Code %1)."
}  // namespace worker_text
