#pragma once
// Files that are either wholly written or not at all: the content goes to a
// new file beside the target, which replaces the target only once every byte
// is on disk. A failure leaves the former file (or none) in place.

#include <cstdint>
#include <system_error>
#include <vector>

#include <boost/filesystem/path.hpp>

namespace platform {

// Replaces `target` by a file holding `bytes` with the permission bits
// `mode`. A symbolic link at `target` is replaced, not followed.
bool WriteFileAtomically(const boost::filesystem::path& target, const std::vector<std::uint8_t>& bytes,
                         std::uint32_t mode, std::error_code& ec);

}  // namespace platform
