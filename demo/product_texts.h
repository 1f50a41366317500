#pragma once
// The main program's texts in the language of the installation ("QvLanguage"
// of the product's Uninstall key). English is built in; French, German and
// Spanish come from the language files beside the program,
// "Lang/fr.lng", "Lang/de.lng" and "Lang/es.lng": UTF-8 lines "Key=Text",
// blank lines and lines beginning with "#" skipped. A text that a file lacks,
// or a file that cannot be read, falls back to English.
//
// Keys: Welcome, Document ("%1" is the document's path), Quit.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <boost/filesystem/path.hpp>

#include "app/languages.h"

class ProductTexts {
 public:
  // The built-in English texts.
  ProductTexts();
  // The texts of `language` for the program in `programFolder`.
  static ProductTexts ForLanguage(const boost::filesystem::path& programFolder, LanguageCode language);

  // The text of `key` with "%1" replaced by `argument`; empty for an unknown key.
  std::wstring Text(std::wstring_view key, std::wstring_view argument = {}) const;

 private:
  std::map<std::wstring, std::wstring, std::less<>> texts_;
};

// The language file name of `language` ("fr.lng"), or nothing for English
// and the languages the product does not ship in.
std::optional<std::wstring> LanguageFileName(LanguageCode language);

// The interface language the installation recorded, when it is one of the
// product's languages.
std::optional<LanguageCode> InstalledLanguage();
