/*
 * Supplies the main program's texts. The constructor fills in the English defaults, ForLanguage
 * overlays lines from a language file on them, and Text looks one up and fills in its argument.
 * InstalledLanguage reads the language recorded under the product's Uninstall key.
 */
#include "demo/product_texts.h"

#include <fstream>

#include "app/install_app.h"
#include "app/previous_installation.h"
#include "platform/registry.h"
#include "platform/text.h"

ProductTexts::ProductTexts()
    : texts_{{L"Welcome", L"Welcome to Tessorand 5.01a."},
             {L"Document", L"Document %1:"},
             {L"Quit", L"Press Enter to quit."}} {}

ProductTexts ProductTexts::ForLanguage(const boost::filesystem::path& programFolder, LanguageCode language) {
  ProductTexts texts;
  const std::optional<std::wstring> name = LanguageFileName(language);
  if (!name) return texts;
  // When the file cannot be opened, getline fails at once and the English texts come back
  // unchanged.
  std::ifstream in((programFolder / L"Lang" / *name).native());
  std::string line;
  while (std::getline(in, line)) {
    // Drops the carriage return of lines saved with "\r\n" breaks, so it never ends up in a key or
    // text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t equals = line.find('=');
    if (line.empty() || line.front() == '#' || equals == std::string::npos) continue;
    const std::wstring key = platform::FromUtf8(line.substr(0, equals));
    // Only keys already present are replaced. Unknown keys in the file are ignored, and a later
    // line for the same key wins.
    if (texts.texts_.contains(key)) texts.texts_[key] = platform::FromUtf8(line.substr(equals + 1));
  }
  return texts;
}

std::wstring ProductTexts::Text(std::wstring_view key, std::wstring_view argument) const {
  const auto found = texts_.find(key);
  if (found == texts_.end()) return {};
  std::wstring text = found->second;
  // Only the first "%1" is replaced; with no argument given it is simply removed.
  if (const std::size_t at = text.find(L"%1"); at != std::wstring::npos) text.replace(at, 2, argument);
  return text;
}

std::optional<std::wstring> LanguageFileName(LanguageCode language) {
  switch (language) {
    case kFrench: return L"fr.lng";
    case kGerman: return L"de.lng";
    case kSpanish: return L"es.lng";
    default: return std::nullopt;
  }
}

std::optional<LanguageCode> InstalledLanguage() {
  std::error_code ec;
  const std::optional<platform::RegistryKey> key = platform::RegistryKey::Open(ProductUninstallKeyPath(), false, ec);
  if (!key) return std::nullopt;
  return RememberedLanguage(key->QueryValue(L"QvLanguage", ec));
}
