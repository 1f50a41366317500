#pragma once
// The install worker's private temporary folder: a fresh name in the
// user's temporary directory, "quorvane_{" + a random version-4 UUID + "}",
// where payload entries of kind Temporary are extracted, and its removal
// when the worker ends. The folder is only named here; the extraction
// creates it when it writes the first file into it.

#include <string>
#include <vector>

#include "app/install_settings.h"

// Prefix of the folder's name, before the UUID in braces.
inline constexpr wchar_t TemporaryFolderPrefix[] = L"quorvane_{";

// Sets settings.TemporaryFolder and returns true. Without a usable
// temporary directory (TMPDIR and /tmp too long for a path buffer), or
// when the folder name does not fit one, or without random bytes for the
// UUID, returns false with "%08x (%s)" in `errorText`: the system's error
// value (8 lower-case hex digits) and the operation that failed, e.g.
// "00000000 (GetTempPath)"; settings.TemporaryFolder is then unchanged.
bool CreateTemporaryFolderName(InstallSettings& settings, std::wstring& errorText);

// Deletes each of `files` in turn (a failure, a missing file included, is
// ignored), then `folder` when it is empty. Nothing is ever followed
// through a symbolic link, and a folder that still holds anything stays.
void DeleteTemporaryFiles(const std::wstring& folder, const std::vector<std::wstring>& files);
