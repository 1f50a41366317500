#include "app/static_init.h"

#include <clocale>
#include <cwchar>
#include <stdexcept>

#include "platform/dialog.h"
#include "platform/processor.h"
#include "platform/startup.h"

namespace {

bool processorCheckPassed = false;

// Step 1. The box has no caption: the system's default one applies.
bool CheckProcessor(ProcessStartSteps& steps) {
  processorCheckPassed = steps.ProcessorSupportsSse2();
  if (!processorCheckPassed) platform::ShowMessageBox(UnsupportedProcessorText, L"", MB_OK | MB_ICONERROR);
  return processorCheckPassed;
}

// Step 2.
bool SetUpRuntime(ProcessStartSteps& steps) {
  const std::string name = steps.UserLocaleName();
  if (std::setlocale(LC_ALL, name.c_str()) == nullptr) std::setlocale(LC_ALL, "C");
  std::locale locale = std::locale::classic();
  try {
    locale = std::locale(name.c_str());
  } catch (const std::runtime_error&) {
    // A name the system refuses (a locale that is not installed): the classic
    // locale serves, as it does for every text the program formats itself.
  }
  std::locale::global(locale);
  if (steps.HasWideConversion(locale)) return true;
  platform::ShowMessageBox(L"Initialization Error", L"", MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
  return false;
}

}  // namespace

SystemProcessStart::SystemProcessStart(std::function<void()> createApplication)
    : createApplication_(std::move(createApplication)) {}

bool SystemProcessStart::ProcessorSupportsSse2() { return platform::ProcessorSupportsSse2(); }

std::string SystemProcessStart::UserLocaleName() { return ""; }

bool SystemProcessStart::HasWideConversion(const std::locale& locale) {
  return std::has_facet<std::codecvt<wchar_t, char, std::mbstate_t>>(locale);
}

void SystemProcessStart::UseUtf8FileNames() { platform::UseUtf8FileNames(); }

void SystemProcessStart::CreateApplication() { createApplication_(); }

bool ProcessorCheckPassed() { return processorCheckPassed; }

std::optional<int> RunProcessStart(ProcessStartSteps& steps) {
  if (!CheckProcessor(steps)) return 1;
  if (!SetUpRuntime(steps)) return -11;
  steps.UseUtf8FileNames();
  steps.CreateApplication();
  return std::nullopt;
}
