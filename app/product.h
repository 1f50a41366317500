#pragma once
// Identity of the product this setup program installs.

#include <cstdint>
#include <string>

// The maker's numeric code of the installed product.
inline constexpr std::uint32_t ProductCode = 0x0505;
// File version of the product carried in the payload: 5.0.1.6.
inline constexpr std::uint64_t ProductFileVersion = 0x0005000000010006ULL;
inline constexpr wchar_t ProductVersionText[] = L"5.0.1.6";
// Folder and registry name of the maker.
inline constexpr wchar_t MakerName[] = L"Quorvane";

// Registry name of a product of the maker ("Tessorand 5" for ProductCode);
// throws std::logic_error("logic error") for a code the maker never used.
std::wstring ProductRegistryName(std::uint32_t code = ProductCode);

// "Tessorand", or with the version "Tessorand 5.01a".
std::wstring ProductDisplayName(bool withVersion);

// The installer's title in the current language ("Installer"), with the
// product followed by an en dash ("Installer – Tessorand 5.01a").
std::wstring InstallerTitle(bool withProduct);
