#pragma once
// File and error helpers of the extraction: read-back checksums, the C
// runtime's last error, the translation of exceptions into error codes, and
// path identity.

#include <cstdint>
#include <exception>
#include <system_error>

#include <boost/filesystem/path.hpp>

// The CRC-32 of a file's content. A read that fails with an error that means
// "the file is held by someone else" (IsSharingViolation) is retried up to
// three times, one second apart. Failures raise
// boost::filesystem::filesystem_error with the runtime's error and `path`, or
// std::ios_base::failure when the runtime recorded none.
std::uint32_t FileCrc32(const boost::filesystem::path& path);

// Errors that mean another process holds the file for a moment (a scanner
// reading a freshly written file): EBUSY, ETXTBSY and EAGAIN/EWOULDBLOCK
// (a mandatory lock) in either the generic or the system category.
bool IsSharingViolation(const std::error_code& error);

// The error the C runtime recorded for its last failed call: errno, in the
// generic category; no error when errno is 0.
std::error_code LastCrtError();
// Forgets the recorded error, so that the next LastCrtError() speaks only of
// calls made after this one.
void ClearCrtError();

// The error code a failure notification carries for `e`:
//   a bzip2 decompression error                         -> bzip2_failure
//   an I/O stream failure with a runtime error recorded -> that error
//   a std::system_error                                 -> its code
//   a Boost system or file-system error                 -> its value, in the standard system or generic category
//   anything else                                       -> unexpected_error
std::error_code ErrorFromException(const std::exception& e);

// Whether two paths name the same file or folder: equal paths; else the file
// system's answer; else, when it can examine neither, the absolute, lexically
// normalised paths compared element by element ignoring case.
bool SamePath(const boost::filesystem::path& a, const boost::filesystem::path& b);

// Clears the read-only state of an existing regular file (or the target of a
// symbolic link): the owner may write it again. Errors are ignored.
void MakeWritable(const boost::filesystem::path& path);
