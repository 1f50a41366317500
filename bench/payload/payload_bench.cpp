// qv-payload-bench: runs one payload operation on a payload file, for the
// benchmark script to time and measure.
//   qv-payload-bench check PAYLOAD         CheckPayload over the file
//   qv-payload-bench extract PAYLOAD DIR   ExtractPayload with <InstallPath> = DIR
//   qv-payload-bench check-setup SETUP     CheckPayload over a setup program's payload resource, read in place
//   qv-payload-bench extract-setup SETUP DIR
// Exit status 0 when the operation succeeds.
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "payload/extraction.h"
#include "payload/payload_archive.h"
#include "platform/resources.h"
#include "platform/startup.h"

namespace {

int Usage() {
  std::cerr << "usage: qv-payload-bench check|extract PAYLOAD [DIR] | check-setup|extract-setup SETUP [DIR]\n";
  return 2;
}

int Run(std::istream& payload, const std::string& operation, const std::vector<std::string>& args) {
  if (operation == "check") return CheckPayload(payload) ? 0 : 1;
  if (args.size() != 3) return Usage();
  std::string failure;
  const ExtractionPaths paths{boost::filesystem::path(args[2]).wstring(), L"Examples", L""};
  const bool ok = ExtractPayload(payload, paths, [&failure](notification n) {
    if (const auto* f = std::get_if<notification::failure>(&n.as_variant())) failure = f->error.message();
    return notification::proceed;
  });
  if (!ok) std::cerr << "extraction failed: " << failure << "\n";
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  platform::UseUtf8FileNames();
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 2) return Usage();
  const std::string& command = args[0];
  if (command == "check" || command == "extract") {
    std::ifstream in(args[1], std::ios::binary);
    if (!in) {
      std::cerr << "cannot read " << args[1] << "\n";
      return 1;
    }
    return Run(in, command, args);
  }
  if (command == "check-setup" || command == "extract-setup") {
    std::error_code ec;
    const auto resources = platform::ResourceFile::Open(args[1], ec);
    const auto view = resources ? resources->Find(platform::restype::Payload, platform::resname::Payload) : std::nullopt;
    if (!view) {
      std::cerr << "no payload in " << args[1] << "\n";
      return 1;
    }
    qv::imemstream in(reinterpret_cast<const char*>(view->data), view->size);
    return Run(in, command == "check-setup" ? "check" : "extract", args);
  }
  return Usage();
}
