/*
 * Records a machine root as two sorted maps, one for file-system entries and one for registry
 * keys, so two snapshots can be compared with == or listed entry by entry with Difference.
 * TakeSnapshot walks the root recursively and leaves out the run folder and the folder holding the
 * registry database. Each remaining entry is described by Describe from its type, mode bits, users
 * access, and size and CRC-32 or link target. It then walks registry keys recursively from the top
 * key with AddKey.
 */
#include "e2e/machine_snapshot.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include <boost/filesystem.hpp>

#include "payload/crc32.h"
#include "platform/file_access.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace qvtest {
namespace {

namespace fs = boost::filesystem;

std::string Octal(unsigned value) {
  char text[8];
  // Four zero-padded octal digits, so mode 0755 is written "0755" and 01777 "1777".
  std::snprintf(text, sizeof text, "%04o", value);
  return text;
}

std::string UsersAccess(const fs::path& path) {
  std::error_code ec;
  const std::optional<platform::UsersAccess> access = platform::ReadUsersAccess(path, ec);
  // No access entry and no error gives nothing; a failed read is marked " users:?" so it shows up
  // as a difference.
  if (!access) return ec ? " users:?" : "";
  return std::string(" users:") + (access->read ? "r" : "-") + (access->write ? "w" : "-") +
         (access->execute ? "x" : "-") + (access->inherited ? "+inherited" : "");
}

std::string FileSummary(const fs::path& path) {
  std::ifstream in(path.string(), std::ios::binary);
  qv::Crc32 crc;
  std::uintmax_t size = 0;
  char block[65536];
  // The condition also processes a short last block, which sets failbit while gcount stays above
  // zero.
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    crc.Update(block, static_cast<std::size_t>(in.gcount()));
    size += static_cast<std::uintmax_t>(in.gcount());
  }
  char text[16];
  std::snprintf(text, sizeof text, "%08x", crc.Value());
  return " size " + std::to_string(size) + " crc " + text + (in.bad() ? " unreadable" : "");
}

std::string Describe(const fs::path& path) {
  // symlink_status describes a link itself, by its target, rather than the entry it points to.
  const fs::file_status status = fs::symlink_status(path);
  const std::string mode = " mode " + Octal(static_cast<unsigned>(status.permissions()) & 07777);
  switch (status.type()) {
    case fs::directory_file: return "folder" + mode + UsersAccess(path);
    case fs::regular_file: return "file" + mode + UsersAccess(path) + FileSummary(path);
    case fs::symlink_file: return "link to " + fs::read_symlink(path).string();
    default: return "other" + mode;
  }
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

void AddKey(const std::wstring& path, std::map<std::string, std::string>& registry) {
  std::error_code ec;
  const std::optional<platform::RegistryKey> key = platform::RegistryKey::Open(path, false, ec);
  if (!key) {
    // A key that no longer exists is simply left out; any other error is recorded as the key's
    // description.
    if (ec != std::errc::no_such_file_or_directory) registry[platform::ToUtf8(path)] = "unreadable: " + ec.message();
    return;
  }
  std::string values;
  for (const std::wstring& name : key->ValueNames(ec)) {
    const std::optional<platform::RegValue> value = key->QueryValue(name, ec);
    values += platform::ToUtf8(name) + "=" + (value ? std::to_string(value->type) + ":" + Hex(value->data) : "?") + ";";
  }
  registry[platform::ToUtf8(path)] = values;
  // The top key has an empty path, so its subkeys are named without a leading backslash, for
  // example "Software" and then "Software\\Sub".
  for (const std::wstring& subkey : key->SubkeyNames(ec)) AddKey(path.empty() ? subkey : path + L"\\" + subkey, registry);
}

}  // namespace

MachineSnapshot TakeSnapshot(const fs::path& root) {
  MachineSnapshot snapshot;
  const fs::path named = root / "run";
  const fs::path registry = platform::RegistryDatabasePath().parent_path();
  for (fs::recursive_directory_iterator it(root), end; it != end; ++it) {
    if (it->path() == named || it->path() == registry) {
      // Both folders stay out of the snapshot, and so does everything below them.
      it.disable_recursion_pending();
      continue;
    }
    // Paths are stored relative to the root, so snapshots of the same root compare entry by entry.
    snapshot.files[it->path().lexically_relative(root).string()] = Describe(it->path());
  }
  AddKey(L"", snapshot.registry);
  return snapshot;
}

std::string Difference(const MachineSnapshot& before, const MachineSnapshot& after) {
  std::ostringstream text;
  const auto compare = [&text](const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b,
                               const char* what) {
    for (const auto& [path, description] : a) {
      const auto found = b.find(path);
      if (found == b.end())
        text << "- " << what << path << ": " << description << "\n";
      else if (found->second != description)
        text << "~ " << what << path << ": " << description << " -> " << found->second << "\n";
    }
    for (const auto& [path, description] : b)
      if (!a.contains(path)) text << "+ " << what << path << ": " << description << "\n";
  };
  compare(before.files, after.files, "");
  compare(before.registry, after.registry, "HKLM\\");
  return text.str();
}

}  // namespace qvtest
