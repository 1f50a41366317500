// The product's main program, "Tessorand". Started by the setup program with
// " /Register /Background" (and " /update=..." on an update), it registers
// the product with the system and ends with exit code -10. Otherwise it
// greets the user in the language of the installation and shows the document
// it was given: in a window when there is a display, else on its terminal,
// where it waits for Enter. While it runs it holds its count of the
// product-instance counter, so that setup programs and the uninstaller know.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/file_version_info.h"
#include "app/product.h"
#include "app/product_instance.h"
#include "demo/product_command_line.h"
#include "demo/product_registration.h"
#include "demo/product_texts.h"
#include "engine/registration_run.h"
#include "platform/dialog.h"
#include "platform/display.h"
#include "platform/gui_application.h"
#include "platform/resources.h"
#include "platform/startup.h"
#include "platform/text.h"

namespace {

// Documents are small text files; more than this is not shown.
constexpr std::size_t kShownDocumentBytes = 64 * 1024;

void Complain(const std::string& message) {
  std::fprintf(stderr, "Tessorand: %s\n", message.c_str());
  std::fflush(stderr);
}

std::optional<std::wstring> ReadDocument(const std::wstring& document) {
  std::ifstream in(boost::filesystem::path(document).native(), std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(kShownDocumentBytes, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return platform::FromUtf8(bytes);
}

int Register(const boost::filesystem::path& program, const ProductCommandLine& line) {
  std::string error;
  const std::uint64_t version = FileVersionInfo::Self().FixedFileVersion();
  if (!RegisterProduct(program.wstring(), version, line.UpdatedFrom, error)) {
    Complain(error);
    return ProductFailedExitCode;
  }
  if (!line.Background) std::printf("%s is registered.\n", platform::ToUtf8(ProductDisplayName(true)).c_str());
  return RegistrationSucceededExitCode;
}

}  // namespace

int main(int argc, char** argv) {
  platform::UseUtf8FileNames();
  const ProductInstanceHold running = HoldProductInstance();

  std::vector<std::wstring> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(platform::FromUtf8(argv[i]));
  std::string error;
  const std::optional<ProductCommandLine> line = ParseProductCommandLine(arguments, error);
  if (!line) {
    Complain(error);
    return ProductUsageExitCode;
  }
  const boost::filesystem::path program = platform::SelfExecutablePath();
  if (line->Register) return Register(program, *line);

  const ProductTexts texts = ProductTexts::ForLanguage(program.parent_path(), InstalledLanguage().value_or(kEnglish));
  std::wstring message = texts.Text(L"Welcome");
  if (line->Document) {
    const std::optional<std::wstring> content = ReadDocument(*line->Document);
    if (!content) {
      Complain("cannot read the document " + platform::ToUtf8(*line->Document));
      return ProductFailedExitCode;
    }
    message += L"\n\n" + texts.Text(L"Document", *line->Document) + L"\n" + *content;
  }

  if (platform::HasWindowDisplay()) {
    platform::GuiApplication gui(argc, argv);
    platform::ShowMessageBox(message, ProductDisplayName(true), MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  std::cout << platform::ToUtf8(message) << "\n" << platform::ToUtf8(texts.Text(L"Quit")) << std::endl;
  std::string answer;
  std::getline(std::cin, answer);  // end of input also ends the program
  return 0;
}
