#pragma once
// What the process does before InitInstance, in this order:
//   1. the processor check (no SSE2: a box in three languages, exit code 1);
//   2. the run-time set-up: the C runtime's and the standard library's
//      locales from the user's default locale, the classic locale when the
//      system refuses that name (no wide-character conversion: the box
//      "Initialization Error", exit code -11);
//   3. UTF-8 file names;
//   4. the application object.
// main() runs RunProcessStart with SystemProcessStart; tests give fakes.

#include <functional>
#include <locale>
#include <optional>
#include <string>

// The machine's side of each step.
class ProcessStartSteps {
 public:
  virtual ~ProcessStartSteps() = default;
  virtual bool ProcessorSupportsSse2() = 0;
  // The locale name to set; "" is the user's default from the environment.
  virtual std::string UserLocaleName() = 0;
  virtual bool HasWideConversion(const std::locale& locale) = 0;
  virtual void UseUtf8FileNames() = 0;
  virtual void CreateApplication() = 0;
};

class SystemProcessStart : public ProcessStartSteps {
 public:
  // `createApplication` constructs the application object (step 4).
  explicit SystemProcessStart(std::function<void()> createApplication);
  bool ProcessorSupportsSse2() override;
  std::string UserLocaleName() override;
  bool HasWideConversion(const std::locale& locale) override;
  void UseUtf8FileNames() override;
  void CreateApplication() override;

 private:
  std::function<void()> createApplication_;
};

// The text of the processor-check box: English, French and German.
inline constexpr wchar_t UnsupportedProcessorText[] =
    L"This Version is not compatible with your Configuration.\n\n"
    L"Cette version n'est pas compatible avec votre configuration.\n\n"
    L"Diese Version ist nicht mit Ihrer Konfiguration kompatibel.";

// Process-wide: false until the processor check has passed.
bool ProcessorCheckPassed();

// Runs the four steps in order. Returns nothing when all of them ran, or the
// exit code the process must end with; a step that ends the process runs
// none after it.
std::optional<int> RunProcessStart(ProcessStartSteps& steps);
