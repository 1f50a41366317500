/*
 * Builds the product's registry name, its display names and the installer title. The title is
 * loaded through LoadLocalizedString, so it follows the current language.
 */
#include "app/product.h"

#include <stdexcept>

#include "app/strings.h"

std::wstring ProductRegistryName(std::uint32_t code) {
  // The maker's table of product codes; this program installs only one.
  struct Row {
    std::uint32_t code;
    const wchar_t* name;
  };
  static constexpr Row kProducts[] = {
      {ProductCode, L"Tessorand 5"},
  };
  for (const Row& row : kProducts)
    if (row.code == code) return row.name;
  // Any other code ends up here; with a single row, only ProductCode yields a name.
  throw std::logic_error("logic error");
}

std::wstring ProductDisplayName(bool withVersion) {
  std::wstring name = L"Tessorand";
  if (withVersion) name += L" 5.01a";
  return name;
}

std::wstring InstallerTitle(bool withProduct) {
  std::wstring title = LoadLocalizedString(1000);
  if (withProduct) title += L" \u2013 " + ProductDisplayName(true);
  return title;
}
