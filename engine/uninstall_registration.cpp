/*
 * Writes the product's uninstall entry. The function opens or creates the Uninstall key and then
 * the product's subkey. It opens a journal record before any value is written and closes that
 * record with the result after the key is released. Only the display name and the uninstall
 * command decide the result.
 */
#include "engine/uninstall_registration.h"

#include <optional>
#include <system_error>

#include "app/languages.h"
#include "app/product.h"
#include "app/publisher.h"
#include "platform/registry.h"

using platform::RegistryKey;
using platform::RegValue;

bool WriteUninstallRegistration(const std::wstring& mainProgramPath, const std::wstring& uninstallerPath,
                                InstallSettings& settings) {
  std::error_code ec;
  const std::optional<RegistryKey> uninstall = RegistryKey::Create(UninstallKeyPath, nullptr, ec);
  if (!uninstall) return false;
  // The value starts as CreatedNew, and only OpenedExisting passes the key to the journal.
  platform::KeyDisposition disposition = platform::KeyDisposition::CreatedNew;
  std::optional<RegistryKey> product =
      RegistryKey::Create(uninstall->Path() + L"\\" + ProductRegistryName(), &disposition, ec);
  if (!product) return false;

  settings.Journal.RecordUninstallKey(disposition == platform::KeyDisposition::OpenedExisting ? &*product
                                                                                              : nullptr);

  // Each write uses its own error code, so one failed value does not stop the writes that follow.
  const auto text = [&](const wchar_t* name, const std::wstring& value) {
    std::error_code valueError;
    return product->SetValue(name, RegValue::FromString(value), valueError);
  };
  const auto number = [&](const wchar_t* name, std::uint32_t value) {
    std::error_code valueError;
    product->SetValue(name, RegValue::FromDword(value), valueError);
  };
  // Only these two results are kept, and the remaining writes are made on a best-effort basis.
  const bool displayName = text(L"DisplayName", ProductDisplayName(true));
  const bool uninstallString = text(L"UninstallString", uninstallerPath);
  text(L"DisplayIcon", mainProgramPath + L",0");
  text(L"DisplayVersion", ProductVersionText);
  text(L"Publisher", MakerName);
  text(L"URLInfoAbout", PublisherWebAddress);
  text(L"HelpLink", PublisherWebAddress);
  text(L"URLUpdateInfo", PublisherWebAddress);
  text(L"HelpTelephone", PublisherSupportTelephone);
  number(L"NoModify", 1);
  number(L"NoRepair", 1);
  number(L"QvLanguage", static_cast<std::uint32_t>(CurrentLanguage().Code()));
  const bool registryOk = displayName && uninstallString;

  // The subkey handle is released before the journal receives the outcome, so the record is closed
  // with no handle from this function still open.
  product.reset();
  settings.Journal.SetOutcome(registryOk);
  return registryOk;
}
