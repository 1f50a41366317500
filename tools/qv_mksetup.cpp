// qv-mksetup: writes a setup program that carries a given payload.
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include <boost/filesystem/operations.hpp>

#include "platform/resources.h"
#include "platform/startup.h"

namespace fs = boost::filesystem;

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// The default setup program is looked up under this name in the tool's own folder.
constexpr char kSetupName[] = "InstallTessorand5.01a";

constexpr char kUsage[] =
    R"(Usage: qv-mksetup [--from SETUP] PAYLOAD OUTPUT

Writes OUTPUT: a copy of the setup program SETUP whose payload resource
(type 260, name 134) is the file PAYLOAD, carried as it is. The other
resources of SETUP are kept. SETUP is by default the setup program built
beside this tool (InstallTessorand5.01a).

Exit status: 0 done, 1 a file that cannot be read or written (no OUTPUT is
then left behind), 2 wrong usage.
)";

struct Failure {
  std::string message;
};

// The whole payload is read into memory in 64 KiB blocks. The loop also takes the final short
// block, where read fails but gcount is positive. Stopping anywhere other than end of file counts
// as a read failure, and an empty file gives no bytes.
std::vector<std::uint8_t> ReadPayload(const fs::path& file) {
  boost::system::error_code ec;
  if (!fs::is_regular_file(fs::status(file, ec))) throw Failure{"cannot read the payload " + file.string()};
  std::ifstream in(file.native(), std::ios::binary);
  std::vector<std::uint8_t> bytes;
  char block[65536];
  while (in.read(block, sizeof block) || in.gcount() > 0)
    bytes.insert(bytes.end(), block, block + in.gcount());
  if (in.bad() || !in.eof()) throw Failure{"cannot read the payload " + file.string()};
  return bytes;
}

// The resources of `setup` with the payload entry replaced by `payload`.
std::vector<platform::ResourceEntry> WithPayload(const fs::path& setup, std::vector<std::uint8_t> payload) {
  // Every payload entry, in any language, is removed and a single one is appended. The new entry
  // keeps the language of the last entry removed, or the neutral language when there was none.
  std::error_code ec;
  const auto resources = platform::ResourceFile::Open(setup, ec);
  if (!resources) throw Failure{"cannot read the setup program " + setup.string() + ": " + ec.message()};
  std::vector<platform::ResourceEntry> entries = resources->Entries();
  std::uint16_t language = platform::kNeutralResourceLanguage;
  for (auto it = entries.begin(); it != entries.end();) {
    if (it->type == platform::restype::Payload && it->name == platform::resname::Payload) {
      language = it->language;
      it = entries.erase(it);
    } else {
      ++it;
    }
  }
  entries.push_back({platform::restype::Payload, platform::resname::Payload, language, std::move(payload)});
  return entries;
}

void WriteSetup(const fs::path& setup, const fs::path& payloadFile, const fs::path& output) {
  // The payload and the setup program are checked before anything is created, so these failures
  // leave no temporary file.
  std::vector<std::uint8_t> payload = ReadPayload(payloadFile);
  boost::system::error_code status;
  if (!fs::is_regular_file(fs::status(setup, status)))
    throw Failure{"cannot read the setup program " + setup.string()};
  // The copy is made beside the output and renamed into place when complete.
  const fs::path folder = fs::absolute(output).parent_path();
  const fs::path temporary = folder / fs::unique_path(".qv-mksetup-%%%%-%%%%.tmp");
  try {
    boost::system::error_code ec;
    // fail_if_exists keeps the copy from overwriting a file that happens to have the random name.
    fs::copy_file(setup, temporary, fs::copy_option::fail_if_exists, ec);
    if (ec) throw Failure{"cannot write " + output.string() + ": " + ec.message()};
    // Resources are read from the copy and written back into it, so the source setup program is
    // never modified.
    const auto entries = WithPayload(temporary, std::move(payload));
    std::error_code written;
    if (!platform::WriteResources(temporary, entries, written))
      throw Failure{"cannot write " + output.string() + ": " + written.message()};
    fs::rename(temporary, output);
  } catch (...) {
    boost::system::error_code ignored;
    fs::remove(temporary, ignored);  // never leave a partial setup program behind
    throw;
  }
}

}  // namespace

int main(int argc, char** argv) {
  platform::UseUtf8FileNames();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  // Without --from, the setup program beside this executable is used. --from is recognised only as
  // the first argument.
  fs::path setup = platform::SelfExecutablePath().parent_path() / kSetupName;
  if (!args.empty() && args[0] == "--from") {
    if (args.size() < 2) {
      std::cerr << kUsage;
      return kExitUsage;
    }
    setup = args[1];
    // Removing the option and its value leaves exactly PAYLOAD and OUTPUT for the count check
    // below.
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() != 2) {
    std::cerr << kUsage;
    return kExitUsage;
  }
  try {
    WriteSetup(setup, args[0], args[1]);
    return 0;
  } catch (const Failure& e) {
    std::cerr << "qv-mksetup: " << e.message << "\n";
  } catch (const fs::filesystem_error& e) {
    std::cerr << "qv-mksetup: " << e.path1().string() << ": " << e.code().message() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "qv-mksetup: " << e.what() << "\n";
  }
  return kExitFailure;
}
