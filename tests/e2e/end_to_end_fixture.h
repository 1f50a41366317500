#pragma once
// What the end-to-end tests share: a fresh machine root set up like a
// machine the product is installed on (a user "tester" with a home folder,
// a shared temporary directory, the system's Uninstall key), the built
// setup programs and the demo product's files, and real child processes
// with input, output and exit status.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "support/locale_environment.h"
#include "support/machine_root_fixture.h"

namespace qvtest {

struct ProgramRun {
  int exitStatus = -1;  // -1 when the program did not exit normally
  std::string output;   // standard output and error together
};

// Runs `program` with `arguments` and `input` on its standard input (then
// closed), with the test's environment.
ProgramRun RunWithInput(const boost::filesystem::path& program, const std::vector<std::string>& arguments,
                        const std::string& input = "");

// A program that keeps running until its standard input is closed (the
// installed product waits for Enter so). Destroying the object closes its
// input and waits for it.
class RunningProgram {
 public:
  RunningProgram(const boost::filesystem::path& program, const std::vector<std::string>& arguments);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // Reads its output until a line holds `text`; false when the output ends first.
  bool WaitForLine(const std::string& text);
  // Closes its input and returns its exit status.
  int Finish();

 private:
  int pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string seen_;
};

class EndToEndTest : public MachineRootTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The setup program as built (the default payload: Tessorand 5.0.1.6).
  static boost::filesystem::path DefaultSetup();
  // The setup program carrying Tessorand 5.0.1.3.
  static boost::filesystem::path OlderSetup();
  // build/demo/<version>: the stamped programs, the manifest and the payload.
  static boost::filesystem::path Release(const std::string& version);

  // A folder for the test's own files, outside the machine root.
  const boost::filesystem::path& Work() const { return work_; }
  // A setup program made with qv-mkpayload and qv-mksetup from the
  // manifest text `manifest` (relative sources are taken from the 5.0.1.6
  // release folder).
  boost::filesystem::path SetupFromManifest(const std::string& manifest);
  // The manifest of the 5.0.1.6 release.
  static std::string DefaultManifest();
  // The source file of the manifest line whose file is named `name`.
  static boost::filesystem::path ManifestSource(const std::string& name);

  // Where the default installation puts things.
  boost::filesystem::path Home() const { return InRoot("/home/tester"); }
  boost::filesystem::path InstallFolder() const { return InRoot("/opt/Quorvane/Tessorand 5"); }
  boost::filesystem::path MenuFolder() const { return InRoot("/usr/local/share/applications/Quorvane/Tessorand 5"); }
  boost::filesystem::path DesktopFolder() const { return Home() / "Desktop"; }
  boost::filesystem::path SharedFolder() const { return InRoot("/var/lib/Quorvane/Tessorand"); }
  boost::filesystem::path UserFolder() const { return Home() / ".local/share/Quorvane/Tessorand"; }
  boost::filesystem::path MainProgram() const { return InstallFolder() / "Tessorand"; }
  boost::filesystem::path Uninstaller() const { return InstallFolder() / "Uninstall"; }

  // Runs a setup program unattended with `options`.
  ProgramRun Install(const boost::filesystem::path& setup, const std::vector<std::string>& options = {});

  // The lines of the uninstall log in `folder` (UTF-8, without "\r\n");
  // empty when there is none.
  static std::vector<std::string> LogLines(const boost::filesystem::path& folder);

  // A registry value as qv-reg shows it ("REG_SZ", "text"); nothing when
  // qv-reg finds no such key or value.
  std::optional<std::pair<std::string, std::string>> Query(const std::string& key, const std::string& value) const;

  // `text` with the machine root shown as "R".
  std::string Shown(std::string text) const;

 private:
  ScopedLocaleEnvironment english_{"en_US.UTF-8"};
  boost::filesystem::path work_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace qvtest
