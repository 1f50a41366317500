#pragma once
// Linux: opening the SQLite database that holds HKEY_LOCAL_MACHINE.

#include <cstdint>
#include <system_error>

#include <boost/filesystem/path.hpp>

#include "platform/posix/registry_sqlite.h"

namespace platform {

namespace registry {

// HKLM itself, present in every database.
constexpr std::int64_t kRootKeyId = 1;

// Read: opens the database read-only. Write: read-write. Both leave the
// connection empty, without error and creating nothing, when there is no
// database yet (no file, or a file still without tables): an empty registry.
// Create: read-write, creating the folder (0755) and the file (0644) when
// missing and laying out the tables. All refuse a file that is damaged or
// not a registry database with io_error, leaving its bytes as they were.
enum class Access { Read, Write, Create };

bool OpenDatabase(const boost::filesystem::path& file, Access access, Connection& connection, std::error_code& ec);

}  // namespace registry

// What RegistryKey objects share: the database file of the machine root they
// were opened in, and the connection to it.
struct RegistryState {
  boost::filesystem::path file;
  registry::Access access = registry::Access::Read;  // Read or Write
  registry::Connection connection;                   // empty: no database yet
};

}  // namespace platform
