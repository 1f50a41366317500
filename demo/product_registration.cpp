#include "demo/product_registration.h"

#include "app/previous_installation.h"
#include "app/product.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace {

constexpr wchar_t kProgramValue[] = L"Program";
constexpr wchar_t kVersionValue[] = L"Version";
constexpr wchar_t kUpdatedFromValue[] = L"UpdatedFrom";

std::string Reason(const std::error_code& ec) { return ec.message(); }

}  // namespace

const platform::DocumentType& TessorandDocumentType() {
  static const platform::DocumentType type{L"quorvane-tessorand", L"application/x-tessorand-document", L"tsd",
                                           L"Tessorand document", ProductDisplayName(true)};
  return type;
}

std::wstring ProductKeyPath() { return std::wstring(InstalledProgramKeyPath) + L"\\" + ProductRegistryName(); }

std::wstring DottedVersion(std::uint64_t version) {
  return std::to_wstring(version >> 48) + L"." + std::to_wstring((version >> 32) & 0xFFFF) + L"." +
         std::to_wstring((version >> 16) & 0xFFFF) + L"." + std::to_wstring(version & 0xFFFF);
}

bool RegisterProduct(const std::wstring& program, std::uint64_t version, std::optional<std::uint64_t> updatedFrom,
                     std::string& error) {
  std::error_code ec;
  if (!platform::RegisterDocumentType(TessorandDocumentType(), program, ec)) {
    error = "cannot register the document type: " + Reason(ec);
    return false;
  }
  std::optional<platform::RegistryKey> key = platform::RegistryKey::Create(ProductKeyPath(), nullptr, ec);
  bool ok = key.has_value();
  ok = ok && key->SetValue(kProgramValue, platform::RegValue::FromString(program), ec);
  ok = ok && key->SetValue(kVersionValue, platform::RegValue::FromString(DottedVersion(version)), ec);
  if (ok && updatedFrom)
    ok = key->SetValue(kUpdatedFromValue, platform::RegValue::FromString(DottedVersion(*updatedFrom)), ec);
  if (!ok) {
    error = "cannot write HKEY_LOCAL_MACHINE\\" + platform::ToUtf8(ProductKeyPath()) + ": " + Reason(ec);
    // A document type whose owner is not recorded could never be removed safely.
    std::vector<boost::filesystem::path> ignored;
    std::error_code unregistered;
    platform::UnregisterDocumentType(TessorandDocumentType(), ignored, unregistered);
    return false;
  }
  return true;
}

UnregisterOutcome UnregisterProduct(const std::wstring& program, std::vector<std::wstring>& removed,
                                    std::string& error) {
  std::error_code ec;
  const std::optional<platform::RegistryKey> key = platform::RegistryKey::Open(ProductKeyPath(), false, ec);
  if (!key && ec != std::errc::no_such_file_or_directory) {
    error = "cannot read HKEY_LOCAL_MACHINE\\" + platform::ToUtf8(ProductKeyPath()) + ": " + Reason(ec);
    return UnregisterOutcome::Failed;
  }
  if (key) {
    const std::optional<platform::RegValue> owner = key->QueryValue(kProgramValue, ec);
    const std::optional<std::wstring> text = owner ? owner->ToText() : std::nullopt;
    if (text && *text != program) return UnregisterOutcome::OtherProgram;
  }

  // Without the key the files can belong to no other installation either.
  const std::size_t before = removed.size();
  std::vector<boost::filesystem::path> files;
  bool ok = platform::UnregisterDocumentType(TessorandDocumentType(), files, ec);
  if (!ok) error = "cannot remove the document type: " + Reason(ec);
  for (const auto& file : files) removed.push_back(file.wstring());
  if (key) {
    if (platform::RegistryKey::DeleteTree(ProductKeyPath(), ec)) {
      removed.push_back(L"HKEY_LOCAL_MACHINE\\" + ProductKeyPath());
    } else if (ec != std::errc::no_such_file_or_directory) {
      if (ok) error = "cannot delete HKEY_LOCAL_MACHINE\\" + platform::ToUtf8(ProductKeyPath()) + ": " + Reason(ec);
      ok = false;
    }
  }
  if (!ok) return UnregisterOutcome::Failed;
  return removed.size() == before ? UnregisterOutcome::NotFound : UnregisterOutcome::Removed;
}
