#pragma once
// The product's registration with the system, made by its main program when
// the setup program starts it with " /Register /Background", and undone by
// the uninstaller:
//   - the document type "application/x-tessorand-document" (files *.tsd),
//     opened by the main program (platform/file_types.h);
//   - HKLM "Software\Quorvane\Tessorand 5": "Program" (the main program),
//     "Version" (its version, "5.0.1.6"), "Folders" (the folders that the
//     document type's files needed and that did not exist, removed again
//     with the registration when they are empty) and, after an update,
//     "UpdatedFrom" (the version it replaced, "5.0.1.3").
// The registry key says which installation the registration belongs to: a
// registration of another program is never removed.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_types.h"

// The product's documents.
const platform::DocumentType& TessorandDocumentType();

// "Software\Quorvane\Tessorand 5", below HKEY_LOCAL_MACHINE.
std::wstring ProductKeyPath();

// A file version as text: 0x0005000000010003 gives "5.0.1.3".
std::wstring DottedVersion(std::uint64_t version);

// Registers `program` (absolute) in version `version`; `updatedFrom` is the
// version an update replaced. False with a message for the user in `error`.
bool RegisterProduct(const std::wstring& program, std::uint64_t version, std::optional<std::uint64_t> updatedFrom,
                     std::string& error);

enum class UnregisterOutcome {
  Removed,       // the registration of `program` is gone
  NotFound,      // there was none
  OtherProgram,  // the registration names another program: left in place
  Failed,        // something of it could not be removed (see `error`)
};

// Removes the registration when it names `program`. `removed` receives what
// was removed, for the user (files, folders and the registry key). Of the
// folders the registration created, those that are empty now go at once;
// the others still exist (something else of the installation may still be
// in them) and are appended to `folders`, deepest first, for the caller to
// try again once the rest is gone.
UnregisterOutcome UnregisterProduct(const std::wstring& program, std::vector<std::wstring>& removed,
                                    std::vector<std::wstring>& folders, std::string& error);
