// Reader of version resources and the display text of a version.
#include "app/file_version_info.h"

#include <system_error>

#include "app/languages.h"
#include "platform/locale.h"
#include "platform/resources.h"

namespace {

constexpr std::uint16_t kFrenchPrimaryLanguage = 0x0C;

std::vector<std::uint8_t> VersionBlockOf(const platform::ResourceFile* file) {
  if (file == nullptr) return {};
  const auto view = file->Find(platform::restype::Version, platform::resname::Version);
  // A missing or zero-length version resource gives an empty block, which FromBlock reads as the
  // empty reader.
  if (!view || view->size == 0) return {};
  return std::vector<std::uint8_t>(view->data, view->data + view->size);
}

}  // namespace

FileVersionInfo::FileVersionInfo(const boost::filesystem::path& file) {
  // The error code is not checked; whatever Open returns goes through VersionBlockOf, which treats
  // a null result as no resource.
  std::error_code ec;
  const auto resources = platform::ResourceFile::Open(file, ec);
  *this = FromBlock(VersionBlockOf(resources.get()));
}

FileVersionInfo FileVersionInfo::FromBlock(std::vector<std::uint8_t> block) {
  FileVersionInfo info;
  auto parsed = ParseVersionResource(block.data(), block.size());
  if (!parsed) return info;  // damaged: read as no resource at all
  info.block_ = std::move(block);
  info.fixed_ = parsed->fixed;
  // Only Unicode translations are kept, in resource order, so StringValue reads the first of these
  // even when a translation with another code page comes earlier.
  for (const auto& t : parsed->translations)
    if (t.codePage == kUnicodeCodePage) info.translations_.push_back(TranslationKey(t));
  info.resource_ = std::move(*parsed);
  return info;
}

const FileVersionInfo& FileVersionInfo::Self() {
  static const FileVersionInfo self = FromBlock(VersionBlockOf(platform::ResourceFile::Self()));
  return self;
}

std::uint64_t FileVersionInfo::FixedFileVersion() const { return fixed_ ? fixed_->fileVersion : 0; }

std::uint32_t FileVersionInfo::FileFlags() const {
  // Only flags also set in the mask count: fileFlags 0x3 with mask 0x1 gives 0x1.
  return fixed_ ? (fixed_->fileFlags & fixed_->fileFlagsMask) : 0;
}

std::wstring FileVersionInfo::StringValue(std::wstring_view name) const {
  if (translations_.empty()) return {};
  return resource_.FindString(translations_.front(), name).value_or(std::wstring());
}

std::wstring FileVersionInfo::VersionText() const {
  std::wstring text = StringValue(L"ProductName");
  if (const std::wstring version = StringValue(L"ProductVersion"); !version.empty()) text += L" " + version;
  const std::uint32_t flags = FileFlags();
  // The rewrite depends on the language current at call time, so the same resource can give
  // different texts before and after a language switch.
  if ((flags & kFileFlagPrerelease) != 0 &&
      platform::PrimaryLanguage(CurrentLanguage().Lcid()) != kFrenchPrimaryLanguage) {
    constexpr std::wstring_view kAccented = L"b\u00EAta";
    // Only the last occurrence is replaced: "X bêta 2 bêta" becomes "X bêta 2 beta".
    if (const auto at = text.rfind(kAccented); at != std::wstring::npos) text.replace(at, kAccented.size(), L"beta");
  }
  if ((flags & kFileFlagPrivateBuild) != 0) text += L" \u2013 Private";
  if ((flags & kFileFlagDebug) != 0) text += L" \u2013 Debug";
  return text;
}
