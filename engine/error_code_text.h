#pragma once
// The error code shown in "Installation failed (Error Code %1)." for an
// error the extraction reported:
//   the operating system's own category  "1:%08X"  (8 upper-case hex digits)
//   the generic (errno) category         "2:%08X"
//   the extraction's "compress" category "%d"
//   any other category                   "7"

#include <string>
#include <system_error>

std::wstring ErrorCodeText(const std::error_code& error);
