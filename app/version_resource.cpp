// Building and reading the version resource layout.
#include "app/version_resource.h"

#include <algorithm>
#include <array>
#include <cwchar>

#include "platform/text.h"

namespace {

// The three 16-bit header fields in order: length, value length and type, which precede the key.
constexpr std::size_t kBlockHeaderSize = 6;
// Thirteen 32-bit words: the signature, the struct version, two versions of two words each, five
// single words and a two-word date (4+4+8+8+20+8).
constexpr std::size_t kFixedFileInfoSize = 52;
// The largest length that a 16-bit length field can hold.
constexpr std::size_t kMaxBlockLength = 0xFFFF;
constexpr std::uint16_t kBinaryValue = 0;
constexpr std::uint16_t kTextValue = 1;

constexpr std::wstring_view kRootKey = L"VS_VERSION_INFO";
constexpr std::wstring_view kStringFileInfoKey = L"StringFileInfo";
constexpr std::wstring_view kVarFileInfoKey = L"VarFileInfo";
constexpr std::wstring_view kTranslationKey = L"Translation";

// Rounds up to the next multiple of 4, so 13 becomes 16 and 16 stays 16.
std::size_t Align4(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

// Only A to Z are folded, so every other character, accented letters included, must match exactly.
wchar_t FoldAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// Keys of the version resource compare without regard to case, as the
// system's own lookup does.
bool SameKey(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

// All numbers in the layout are little-endian.
std::uint16_t ReadU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t ReadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(ReadU16(p)) | (static_cast<std::uint32_t>(ReadU16(p + 2)) << 16);
}
// The high word comes first: the words 0x00010002 then 0x00030004 give 0x0001000200030004, which
// is 1.2.3.4.
std::uint64_t ReadVersion(const std::uint8_t* p) {
  return (static_cast<std::uint64_t>(ReadU32(p)) << 32) | ReadU32(p + 4);
}

// One block of the tree, located inside the resource's bytes.
struct Block {
  std::size_t end = 0;  // one past its last byte (its trailing padding excluded)
  std::wstring key;
  std::uint16_t type = 0;
  std::size_t valueBegin = 0;
  std::size_t valueSize = 0;  // in bytes
  std::size_t childrenBegin = 0;
};

// Reads the block at `begin`, which must fit before `limit`.
bool ReadBlock(const std::uint8_t* data, std::size_t begin, std::size_t limit, Block& block) {
  // Testing `begin > limit` first keeps `limit - begin` from wrapping around when a previous
  // child's aligned end lies past its parent's end.
  if (begin > limit || limit - begin < kBlockHeaderSize) return false;
  const std::size_t length = ReadU16(data + begin);
  const std::uint16_t valueLength = ReadU16(data + begin + 2);
  block.type = ReadU16(data + begin + 4);
  // A child's length is bounded by its parent's end and the root's length by the data size, so no
  // later read goes past the block.
  if (length < kBlockHeaderSize || length > limit - begin) return false;
  block.end = begin + length;

  std::size_t keyEnd = begin + kBlockHeaderSize;
  while (true) {
    // The key is scanned in 2-byte units, and its NUL must lie wholly inside the block.
    if (block.end - keyEnd < 2) return false;  // the key has no NUL inside the block
    if (ReadU16(data + keyEnd) == 0) break;
    keyEnd += 2;
  }
  // The key is decoded without its NUL.
  block.key = platform::FromUtf16LeBytes(data + begin + kBlockHeaderSize, keyEnd - begin - kBlockHeaderSize);

  // The value starts at the first 32-bit boundary after the key's NUL; clamping covers a block
  // that ends with no padding after its key.
  block.valueBegin = std::min(Align4(keyEnd + 2), block.end);
  const std::size_t room = block.end - block.valueBegin;
  // Text values count UTF-16 units; some writers count bytes instead, so a
  // text value is cut at the end of its block rather than refused.
  const std::size_t declared = block.type == kTextValue ? std::size_t{valueLength} * 2 : valueLength;
  // A binary value longer than its room is refused, but a text value is only cut: 10 units (20
  // bytes) with 12 bytes of room gives a valueSize of 12.
  if (declared > room && block.type != kTextValue) return false;
  block.valueSize = std::min(declared, room);
  // Children start after the value's padding, which is clamped so that a block without children
  // gets an empty range.
  block.childrenBegin = std::min(Align4(block.valueBegin + block.valueSize), block.end);
  return true;
}

// Calls visit(child) for every child of `parent`; false when one is damaged
// or the visitor refuses it.
template <typename Visit>
bool ForEachChild(const std::uint8_t* data, const Block& parent, Visit visit) {
  // The last child may end unpadded at the parent's end, in which case Align4 can step past
  // parent.end; the loop then stops, and ReadBlock catches a wrapped offset.
  std::size_t offset = parent.childrenBegin;
  while (offset < parent.end) {
    Block child;
    // A damaged child stops the walk, but whatever earlier children already added to the result
    // stays there; ParseVersionResource then discards the whole result.
    if (!ReadBlock(data, offset, parent.end, child) || !visit(child)) return false;
    offset = Align4(child.end);
  }
  return true;
}

std::wstring TextValue(const std::uint8_t* data, const Block& block) {
  std::wstring text = platform::FromUtf16LeBytes(data + block.valueBegin, block.valueSize);
  // The stored terminator, and anything after it, is dropped.
  if (const auto nul = text.find(L'\0'); nul != std::wstring::npos) text.resize(nul);
  return text;
}

// `p` is the start of the value. The signature at offset 0 is checked by the caller and is not
// stored.
FixedFileInfo ReadFixedFileInfo(const std::uint8_t* p) {
  FixedFileInfo f;
  f.structVersion = ReadU32(p + 4);
  f.fileVersion = ReadVersion(p + 8);
  f.productVersion = ReadVersion(p + 16);
  f.fileFlagsMask = ReadU32(p + 24);
  f.fileFlags = ReadU32(p + 28);
  f.fileOs = ReadU32(p + 32);
  f.fileType = ReadU32(p + 36);
  f.fileSubtype = ReadU32(p + 40);
  f.fileDate = ReadVersion(p + 44);
  return f;
}

// Each child is a table named by its translation key, and each grandchild is one name and text. A
// table is kept even when its strings failed partway, and `ok` then stops the outer walk.
bool ReadStringFileInfo(const std::uint8_t* data, const Block& info, VersionResource& resource) {
  return ForEachChild(data, info, [&](const Block& tableBlock) {
    VersionStringTable table{tableBlock.key, {}};
    const bool ok = ForEachChild(data, tableBlock, [&](const Block& string) {
      table.strings.push_back({string.key, TextValue(data, string)});
      return true;
    });
    resource.stringTables.push_back(std::move(table));
    return ok;
  });
}

// Only the Translation child is read; other children are accepted and skipped. Whole 4-byte pairs
// are taken, so a 6-byte value gives one pair.
bool ReadVarFileInfo(const std::uint8_t* data, const Block& info, VersionResource& resource) {
  return ForEachChild(data, info, [&](const Block& var) {
    if (SameKey(var.key, kTranslationKey)) {
      for (std::size_t i = 0; i + 4 <= var.valueSize; i += 4) {
        const std::uint8_t* p = data + var.valueBegin + i;
        resource.translations.push_back({ReadU16(p), ReadU16(p + 2)});
      }
    }
    return true;
  });
}

// Appends blocks to a growing buffer and patches their lengths when they end.
class BlockWriter {
 public:
  // Padding before the header aligns the block's start, and padding after the key's NUL aligns the
  // value. The length field is written as 0 and filled in by End. A value length over 65535 is
  // flagged and its low 16 bits written.
  std::size_t Begin(std::wstring_view key, std::size_t valueLength, std::uint16_t type) {
    Pad();
    const std::size_t start = out_.size();
    if (valueLength > kMaxBlockLength) tooLarge_ = true;
    PutU16(0);
    PutU16(static_cast<std::uint16_t>(valueLength));
    PutU16(type);
    const auto keyBytes = platform::ToUtf16LeBytes(key);
    out_.insert(out_.end(), keyBytes.begin(), keyBytes.end());
    PutU16(0);
    Pad();
    return start;
  }
  // End must be called for blocks in the reverse order of Begin. The length stops at the current
  // size and leaves out trailing padding, which the next Begin adds.
  void End(std::size_t start) {
    const std::size_t length = out_.size() - start;
    if (length > kMaxBlockLength) tooLarge_ = true;
    out_[start] = static_cast<std::uint8_t>(length & 0xFF);
    out_[start + 1] = static_cast<std::uint8_t>((length >> 8) & 0xFF);
  }
  void PutU16(std::uint16_t v) {
    out_.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out_.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  void PutU32(std::uint32_t v) {
    PutU16(static_cast<std::uint16_t>(v & 0xFFFF));
    PutU16(static_cast<std::uint16_t>(v >> 16));
  }
  void PutVersion(std::uint64_t v) {
    PutU32(static_cast<std::uint32_t>(v >> 32));
    PutU32(static_cast<std::uint32_t>(v & 0xFFFFFFFF));
  }
  // The written NUL is the extra unit counted when the value length is computed for a string.
  void PutText(std::wstring_view text) {
    const auto bytes = platform::ToUtf16LeBytes(text);
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    PutU16(0);
  }

  bool TooLarge() const { return tooLarge_; }
  // Moves the buffer out, so the writer is empty afterwards.
  std::vector<std::uint8_t> Take() { return std::move(out_); }

 private:
  void Pad() {
    while (out_.size() % 4 != 0) out_.push_back(0);
  }
  std::vector<std::uint8_t> out_;
  bool tooLarge_ = false;
};

}  // namespace

// A linear search in which the first matching table wins.
const VersionStringTable* VersionResource::FindTable(std::wstring_view key) const {
  for (const auto& table : stringTables)
    if (SameKey(table.key, key)) return &table;
  return nullptr;
}

std::optional<std::wstring> VersionResource::FindString(std::wstring_view key, std::wstring_view name) const {
  const VersionStringTable* table = FindTable(key);
  if (table == nullptr) return std::nullopt;
  for (const auto& s : table->strings)
    if (SameKey(s.name, name)) return s.value.substr(0, s.value.find(L'\0'));
  return std::nullopt;
}

// Blocks are written in nested order: the root with its fixed value, then StringFileInfo, then
// VarFileInfo, each closed by End after its children.
std::optional<std::vector<std::uint8_t>> BuildVersionResource(const VersionResource& resource) {
  BlockWriter w;
  const std::size_t root = w.Begin(kRootKey, resource.fixed ? kFixedFileInfoSize : 0, kBinaryValue);
  if (resource.fixed) {
    const FixedFileInfo& f = *resource.fixed;
    w.PutU32(kFixedFileInfoSignature);
    w.PutU32(f.structVersion);
    w.PutVersion(f.fileVersion);
    w.PutVersion(f.productVersion);
    w.PutU32(f.fileFlagsMask);
    w.PutU32(f.fileFlags);
    w.PutU32(f.fileOs);
    w.PutU32(f.fileType);
    w.PutU32(f.fileSubtype);
    w.PutVersion(f.fileDate);
  }
  if (!resource.stringTables.empty()) {
    // Container blocks carry no value: their value length is 0 and their type is text.
    const std::size_t info = w.Begin(kStringFileInfoKey, 0, kTextValue);
    for (const auto& table : resource.stringTables) {
      const std::size_t tableStart = w.Begin(table.key, 0, kTextValue);
      for (const auto& s : table.strings) {
        // The value length counts UTF-16 units, terminating NUL included.
        const std::size_t units = platform::ToUtf16(s.value).size() + 1;
        const std::size_t string = w.Begin(s.name, units, kTextValue);
        w.PutText(s.value);
        w.End(string);
      }
      w.End(tableStart);
    }
    w.End(info);
  }
  if (!resource.translations.empty()) {
    const std::size_t info = w.Begin(kVarFileInfoKey, 0, kTextValue);
    // The Translation value length is in bytes, so two pairs give 8, and the type is binary.
    const std::size_t var = w.Begin(kTranslationKey, resource.translations.size() * 4, kBinaryValue);
    for (const auto& t : resource.translations) {
      w.PutU16(t.language);
      w.PutU16(t.codePage);
    }
    w.End(var);
    w.End(info);
  }
  w.End(root);
  // Oversize is only checked once everything has been written, and then the whole buffer is
  // dropped.
  if (w.TooLarge()) return std::nullopt;
  return w.Take();
}

std::optional<VersionResource> ParseVersionResource(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr) return std::nullopt;
  Block root;
  // The root key is compared exactly, unlike the case-insensitive keys inside the tree. Nothing
  // past root.end is read.
  if (!ReadBlock(data, 0, size, root) || root.key != kRootKey) return std::nullopt;
  VersionResource resource;
  // The fixed information is read only from a binary value of exactly 52 bytes that starts with
  // the signature.
  if (root.type == kBinaryValue && root.valueSize == kFixedFileInfoSize &&
      ReadU32(data + root.valueBegin) == kFixedFileInfoSignature)
    resource.fixed = ReadFixedFileInfo(data + root.valueBegin);
  // Children are visited in order, and a second StringFileInfo or VarFileInfo block appends to
  // what the first one gave.
  const bool ok = ForEachChild(data, root, [&](const Block& child) {
    if (SameKey(child.key, kStringFileInfoKey)) return ReadStringFileInfo(data, child, resource);
    if (SameKey(child.key, kVarFileInfoKey)) return ReadVarFileInfo(data, child, resource);
    return true;  // blocks of other kinds carry nothing this program reads
  });
  if (!ok) return std::nullopt;
  return resource;
}

// Language 0x0409 with code page 1200 (0x04b0) gives "040904b0". Nine characters leave room for
// the eight digits and the NUL.
std::wstring TranslationKey(VersionTranslation translation) {
  std::array<wchar_t, 9> text{};
  std::swprintf(text.data(), text.size(), L"%04hx%04hx", translation.language, translation.codePage);
  return text.data();
}

std::optional<VersionTranslation> ParseTranslationKey(std::wstring_view key) {
  // Accepts upper or lower case: "040904B0" gives language 0x0409 and code page 0x04B0.
  if (key.size() != 8) return std::nullopt;
  std::uint32_t value = 0;
  for (wchar_t c : key) {
    std::uint32_t digit;
    if (c >= L'0' && c <= L'9') digit = static_cast<std::uint32_t>(c - L'0');
    else if (c >= L'a' && c <= L'f') digit = static_cast<std::uint32_t>(c - L'a' + 10);
    else if (c >= L'A' && c <= L'F') digit = static_cast<std::uint32_t>(c - L'A' + 10);
    else return std::nullopt;
    value = (value << 4) | digit;
  }
  return VersionTranslation{static_cast<std::uint16_t>(value >> 16), static_cast<std::uint16_t>(value & 0xFFFF)};
}

std::wstring VersionNumberText(std::uint64_t version) {
  std::wstring text;
  for (int shift = 48; shift >= 0; shift -= 16) {
    if (!text.empty()) text += L'.';
    text += std::to_wstring((version >> shift) & 0xFFFF);
  }
  return text;
}

std::optional<std::uint64_t> ParseVersionNumber(std::wstring_view text) {
  std::uint64_t version = 0;
  int parts = 0;
  std::size_t i = 0;
  while (true) {
    std::uint32_t part = 0;
    std::size_t digits = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i, ++digits) {
      part = part * 10 + static_cast<std::uint32_t>(text[i] - L'0');
      // Checking after each digit keeps `part` well inside 32 bits.
      if (part > 0xFFFF) return std::nullopt;
    }
    if (digits == 0) return std::nullopt;
    version = (version << 16) | part;
    ++parts;
    if (i == text.size()) break;
    if (text[i] != L'.' || parts == 4) return std::nullopt;
    ++i;
  }
  if (parts != 4) return std::nullopt;
  return version;
}
