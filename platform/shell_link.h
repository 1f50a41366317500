#pragma once
// Shell links: small files that start a program from a menu or the desktop.
// On Windows a .lnk file (IShellLink); on Linux a freedesktop desktop entry:
//
//   [Desktop Entry]
//   Type=Application
//   Name=<the link file's name without ".desktop">
//   Exec=<the target in double quotes>
//   Path=<the working folder>
//
// with every value escaped by the desktop entry rules, so that no character
// of a path (blank, quote, "$", "`", "\", "%", line break) changes what the
// entry starts.

#include <string>
#include <system_error>

#include <boost/filesystem/path.hpp>

namespace platform {

// The file name extension of a link: ".lnk" on Windows, ".desktop" on Linux.
const wchar_t* ShellLinkExtension();

// Saves a link to the program `target` (an absolute path) that starts it in
// `workingFolder`, at `linkPath`, replacing a file of that name. The link
// appears in one step: a failure leaves the former file (or none). False
// with `ec` set when `target` is not absolute, a text holds a character a
// link cannot carry (a control character other than a line break or tab),
// or the file cannot be written (its folder missing, no rights).
bool SaveShellLink(const boost::filesystem::path& linkPath, const std::wstring& target,
                   const std::wstring& workingFolder, std::error_code& ec);

}  // namespace platform
