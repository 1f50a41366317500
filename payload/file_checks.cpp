#include "payload/file_checks.h"

#include <cerrno>
#include <chrono>
#include <fstream>
#include <ios>
#include <string>
#include <thread>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <boost/iostreams/filter/bzip2.hpp>
#include <boost/system/system_error.hpp>
#include <unicode/uchar.h>

#include "payload/compress_error.h"
#include "payload/crc32.h"

namespace fs = boost::filesystem;

namespace {

constexpr int kCrcRetries = 3;

// A Boost error code in the matching standard category; nothing for other categories.
bool ToStandard(const boost::system::error_code& code, std::error_code& out) {
  if (code.category() == boost::system::system_category()) {
    out = {code.value(), std::system_category()};
    return true;
  }
  if (code.category() == boost::system::generic_category()) {
    out = {code.value(), std::generic_category()};
    return true;
  }
  return false;
}

boost::system::error_code ToBoost(const std::error_code& code) {
  if (code.category() == std::system_category()) return {code.value(), boost::system::system_category()};
  return {code.value(), boost::system::generic_category()};
}

// One pass over the file. Reading must stop at the end of the file with no
// error recorded by the runtime on the way.
std::uint32_t ReadCrc32Once(const fs::path& path) {
  ClearCrtError();
  std::ifstream in(path.native(), std::ios::binary);
  qv::Crc32 crc;
  char block[4096];
  while (in) {
    in.read(block, sizeof block);
    crc.Update(block, static_cast<std::size_t>(in.gcount()));
  }
  if (in.eof() && !in.bad() && !LastCrtError()) return crc.Value();
  if (const std::error_code error = LastCrtError())
    throw fs::filesystem_error("cannot read back the written file", path, ToBoost(error));
  throw std::ios_base::failure("cannot read back the written file " + path.string());
}

// Folds one code point for a comparison that ignores case.
UChar32 Fold(wchar_t c) { return u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT); }

bool EqualIgnoringCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// Elements of an absolute path with "." dropped and ".." removing the element before it.
std::vector<std::wstring> NormalisedElements(const fs::path& path) {
  std::vector<std::wstring> elements;
  for (const fs::path& element : fs::absolute(path)) {
    const std::wstring text = element.wstring();
    if (text == L"." || text.empty()) continue;
    if (text == L"..") {
      if (elements.size() > 1) elements.pop_back();  // never above the root
      continue;
    }
    elements.push_back(text);
  }
  return elements;
}

}  // namespace

std::uint32_t FileCrc32(const fs::path& path) {
  for (int retries = 0;; ++retries) {
    try {
      return ReadCrc32Once(path);
    } catch (const fs::filesystem_error& e) {
      std::error_code error;
      if (retries >= kCrcRetries || !ToStandard(e.code(), error) || !IsSharingViolation(error)) throw;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
}

bool IsSharingViolation(const std::error_code& error) {
  const auto& category = error.category();
  if (category != std::generic_category() && category != std::system_category()) return false;
  return error == std::errc::device_or_resource_busy || error == std::errc::text_file_busy ||
         error == std::errc::resource_unavailable_try_again || error == std::errc::operation_would_block;
}

std::error_code LastCrtError() {
  const int error = errno;
  if (error == 0) return {};
  return {error, std::generic_category()};
}

void ClearCrtError() { errno = 0; }

std::error_code ErrorFromException(const std::exception& e) {
  // A bzip2 error is also an I/O stream failure; it is told apart first, so
  // that an errno left over from some earlier call cannot stand in for it.
  if (dynamic_cast<const boost::iostreams::bzip2_error*>(&e) != nullptr)
    return make_error_code(compress_errc::bzip2_failure);
  if (dynamic_cast<const std::ios_base::failure*>(&e) != nullptr)
    if (const std::error_code error = LastCrtError()) return error;
  if (const auto* system = dynamic_cast<const std::system_error*>(&e)) return system->code();
  if (const auto* boostError = dynamic_cast<const boost::system::system_error*>(&e)) {
    std::error_code error;
    if (ToStandard(boostError->code(), error)) return error;
  }
  return make_error_code(compress_errc::unexpected_error);
}

bool SamePath(const fs::path& a, const fs::path& b) {
  if (a == b) return true;
  boost::system::error_code ec;
  const bool same = fs::equivalent(a, b, ec);
  if (!ec) return same;
  const auto left = NormalisedElements(a);
  const auto right = NormalisedElements(b);
  if (left.size() != right.size()) return false;
  for (std::size_t i = 0; i < left.size(); ++i)
    if (!EqualIgnoringCase(left[i], right[i])) return false;
  return true;
}

void MakeWritable(const fs::path& path) {
  boost::system::error_code ec;
  // status() follows a symbolic link, and so does the permission change.
  if (fs::is_regular_file(fs::status(path, ec)))
    fs::permissions(path, fs::perms::add_perms | fs::perms::owner_write, ec);
}
