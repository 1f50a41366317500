/*
 * Records and removes the product's registration. RegisterProduct first registers the document
 * type for a program. It then writes the program, its dotted version, the folders the registration
 * created and, after an update, the replaced version under the product's key. On any failure it
 * unregisters the document type again and removes the empty folders it created. UnregisterProduct
 * reads that key to learn which program owns the registration and stops when another program is
 * named. Otherwise it removes the document type, the empty created folders and the key, and hands
 * back the folders still in use. The "Folders" value is the state the two share, written through
 * MultiString and read through Texts.
 */
#include "demo/product_registration.h"

#include <algorithm>

#include <boost/filesystem/operations.hpp>

#include "app/previous_installation.h"
#include "app/product.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace fs = boost::filesystem;

namespace {

constexpr wchar_t kProgramValue[] = L"Program";
constexpr wchar_t kVersionValue[] = L"Version";
constexpr wchar_t kUpdatedFromValue[] = L"UpdatedFrom";
constexpr wchar_t kFoldersValue[] = L"Folders";

std::string Reason(const std::error_code& ec) { return ec.message(); }

std::string KeyText() { return "HKEY_LOCAL_MACHINE\\" + platform::ToUtf8(ProductKeyPath()); }

// REG_MULTI_SZ data: each text with its NUL, then one more NUL.
platform::RegValue MultiString(const std::vector<std::wstring>& texts) {
  // Starts with no data. Each text below adds its UTF-16LE bytes and a two-byte NUL, and the final
  // pair closes the list, so {L"a", L"b"} gives the 16-bit units a, NUL, b, NUL, NUL.
  platform::RegValue value{static_cast<std::uint32_t>(platform::RegType::MultiString), {}};
  for (const std::wstring& text : texts) {
    const std::vector<std::uint8_t> bytes = platform::ToUtf16LeBytes(text);
    value.data.insert(value.data.end(), bytes.begin(), bytes.end());
    value.data.insert(value.data.end(), {0, 0});
  }
  value.data.insert(value.data.end(), {0, 0});
  return value;
}

std::vector<std::wstring> Texts(const std::optional<platform::RegValue>& value) {
  std::vector<std::wstring> texts;
  // A missing value, or one of another type, reads as an empty list. Registration then starts a
  // fresh list, and unregistration removes no folder.
  if (!value || value->type != static_cast<std::uint32_t>(platform::RegType::MultiString)) return texts;
  const std::wstring all = platform::FromUtf16LeBytes(value->data.data(), value->data.size());
  for (std::size_t start = 0; start < all.size();) {
    // find gives npos when the last text has no terminating NUL; min clamps that to the end, so
    // the last text is still taken. Empty pieces, such as the one between the two closing NULs,
    // are skipped.
    const std::size_t end = std::min(all.find(L'\0', start), all.size());
    if (end > start) texts.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return texts;
}

// Removes the folders of `folders` that are empty, deepest first; returns
// the others that still exist, deepest first.
std::vector<std::wstring> RemoveEmptyFolders(std::vector<std::wstring> folders, std::vector<std::wstring>* removed) {
  // Depth counts path elements, so "C:\A\B" sorts before "C:\A". Removing a child can leave its
  // parent empty for the same pass.
  const auto depth = [](const std::wstring& folder) {
    const fs::path path(folder);
    return std::distance(path.begin(), path.end());
  };
  std::sort(folders.begin(), folders.end(),
            [&depth](const std::wstring& a, const std::wstring& b) { return depth(a) > depth(b); });
  std::vector<std::wstring> left;
  for (const std::wstring& folder : folders) {
    boost::system::error_code ec;
    // symlink_status keeps a link to a folder from counting as a folder. Missing entries,
    // non-folders and links drop out of both lists.
    if (!fs::is_directory(fs::symlink_status(folder, ec))) continue;
    // A folder that holds anything, or whose removal fails, stays in the returned list. Errors
    // land in ec and are not reported.
    if (fs::is_empty(folder, ec) && fs::remove(folder, ec)) {
      if (removed != nullptr) removed->push_back(folder);
    } else {
      left.push_back(folder);
    }
  }
  return left;
}

}  // namespace

const platform::DocumentType& TessorandDocumentType() {
  // Built once on first call and shared by registration and unregistration, so both name the same
  // type.
  static const platform::DocumentType type{L"quorvane-tessorand", L"application/x-tessorand-document", L"tsd",
                                           L"Tessorand document", ProductDisplayName(true)};
  return type;
}

std::wstring ProductKeyPath() { return std::wstring(InstalledProgramKeyPath) + L"\\" + ProductRegistryName(); }

std::wstring DottedVersion(std::uint64_t version) {
  // The top field is only shifted, not masked, because nothing lies above its 16 bits in a 64-bit
  // value.
  return std::to_wstring(version >> 48) + L"." + std::to_wstring((version >> 32) & 0xFFFF) + L"." +
         std::to_wstring((version >> 16) & 0xFFFF) + L"." + std::to_wstring(version & 0xFFFF);
}

bool RegisterProduct(const std::wstring& program, std::uint64_t version, std::optional<std::uint64_t> updatedFrom,
                     std::string& error) {
  std::error_code ec;
  std::vector<fs::path> created;
  std::vector<std::wstring> folders;
  // Removes whatever part of the document type was registered, then every created folder, plus
  // anything in folders at the time of the call, when empty. Its own errors are dropped so the
  // first error stays the one reported.
  const auto undo = [&] {
    std::vector<fs::path> ignored;
    std::error_code unregistered;
    platform::UnregisterDocumentType(TessorandDocumentType(), ignored, unregistered);
    for (const fs::path& folder : created) folders.push_back(folder.wstring());
    RemoveEmptyFolders(folders, nullptr);
  };
  // created receives the folders the registration had to make. Even on failure some may exist, and
  // undo removes them when empty.
  if (!platform::RegisterDocumentType(TessorandDocumentType(), program, created, ec)) {
    error = "cannot register the document type: " + Reason(ec);
    undo();
    return false;
  }
  // Stays OpenedExisting unless Create reports a new key, so a failed write deletes only a key
  // that this call created.
  platform::KeyDisposition disposition = platform::KeyDisposition::OpenedExisting;
  std::optional<platform::RegistryKey> key = platform::RegistryKey::Create(ProductKeyPath(), &disposition, ec);
  bool ok = key.has_value();
  if (ok) {
    // The folders an earlier registration made stay on the list: they are
    // the product's to remove, whoever registered last.
    std::error_code absent;
    // absent takes a missing value's error, so a first registration starts with an empty list and
    // ec keeps Create's result.
    folders = Texts(key->QueryValue(kFoldersValue, absent));
    for (const fs::path& folder : created)
      if (std::find(folders.begin(), folders.end(), folder.wstring()) == folders.end())
        folders.push_back(folder.wstring());
  }
  // Each write runs only while the previous ones succeeded, so ec holds the first failure's
  // reason.
  ok = ok && key->SetValue(kProgramValue, platform::RegValue::FromString(program), ec);
  ok = ok && key->SetValue(kVersionValue, platform::RegValue::FromString(DottedVersion(version)), ec);
  ok = ok && key->SetValue(kFoldersValue, MultiString(folders), ec);
  if (ok && updatedFrom)
    ok = key->SetValue(kUpdatedFromValue, platform::RegValue::FromString(DottedVersion(*updatedFrom)), ec);
  if (!ok) {
    error = "cannot write " + KeyText() + ": " + Reason(ec);
    // A document type whose owner is not recorded could never be removed safely.
    folders.clear();
    undo();
    std::error_code ignored;
    // A key that existed before this call is left in place, together with an earlier
    // installation's values.
    if (key && disposition == platform::KeyDisposition::CreatedNew)
      platform::RegistryKey::DeleteTree(ProductKeyPath(), ignored);
    return false;
  }
  return true;
}

UnregisterOutcome UnregisterProduct(const std::wstring& program, std::vector<std::wstring>& removed,
                                    std::vector<std::wstring>& folders, std::string& error) {
  std::error_code ec;
  // Opened read-only. A missing key is not an error here; it only means no owner is recorded.
  const std::optional<platform::RegistryKey> key = platform::RegistryKey::Open(ProductKeyPath(), false, ec);
  if (!key && ec != std::errc::no_such_file_or_directory) {
    error = "cannot read " + KeyText() + ": " + Reason(ec);
    return UnregisterOutcome::Failed;
  }
  std::vector<std::wstring> created;
  if (key) {
    const std::optional<platform::RegValue> owner = key->QueryValue(kProgramValue, ec);
    const std::optional<std::wstring> text = owner ? owner->ToText() : std::nullopt;
    // A Program value that reads as text and names a different program stops here, before anything
    // is removed. A missing or unreadable value counts as this program's.
    if (text && *text != program) return UnregisterOutcome::OtherProgram;
    created = Texts(key->QueryValue(kFoldersValue, ec));
  }

  // Without the key the files can belong to no other installation either.
  const std::size_t before = removed.size();
  std::vector<fs::path> files;
  // A failure here is remembered in ok, and the folders and the key below are still attempted.
  bool ok = platform::UnregisterDocumentType(TessorandDocumentType(), files, ec);
  if (!ok) error = "cannot remove the document type: " + Reason(ec);
  for (const auto& file : files) removed.push_back(file.wstring());
  // Each folder removed is appended to removed. Those still holding something go back to the
  // caller through folders, deepest first.
  const std::vector<std::wstring> left = RemoveEmptyFolders(created, &removed);
  folders.insert(folders.end(), left.begin(), left.end());
  if (key) {
    if (platform::RegistryKey::DeleteTree(ProductKeyPath(), ec)) {
      removed.push_back(L"HKEY_LOCAL_MACHINE\\" + ProductKeyPath());
    } else if (ec != std::errc::no_such_file_or_directory) {
      if (ok) error = "cannot delete " + KeyText() + ": " + Reason(ec);
      ok = false;
    }
  }
  if (!ok) return UnregisterOutcome::Failed;
  // NotFound only when nothing at all was added to removed: no file, folder or key.
  return removed.size() == before ? UnregisterOutcome::NotFound : UnregisterOutcome::Removed;
}
