// Build tool: checks the string table source (res/strings.txt) and writes the
// C++ source that defines BuiltInStringTable().
//
//   qv-stringtable <source.txt> <output.cpp>
//
// Source format (UTF-8, LF or CRLF line ends):
//   ; comment                       a line whose first non-blank is ';'
//   [1000 French]                   a block: its first id (a positive multiple
//                                   of 1000) and the language's name
//   1003 "About '%1'"               an entry: id (first id + 0..999) and text
// Escapes inside texts: \r \n \t \\ \" and \uXXXX (not 0000, not a surrogate).
// Raw control characters are refused; every block must hold the same ids
// relative to its first id. Errors are printed as "<file>:<line>: error: ..."
// and the output is left untouched; the exit status is then 1 (2 when a file
// cannot be read or written).

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each block covers kBlockSize consecutive ids from its first id, and ParseBlockHeader requires
// that first id to be a positive multiple of it. Blocks therefore never overlap: block 2000 holds
// 2000 to 2999.
constexpr int kBlockSize = 1000;

// One parsed entry. Its id is absolute, not relative to its block, and its line is kept so that
// later checks can report where the id was defined.
struct Entry {
  int id = 0;
  // The decoded text with escapes already replaced, one char32_t per code point.
  std::u32string text;
  int line = 0;
};

// start is the block's first id, name is the language name re-encoded as UTF-8 for use in
// messages, and line is the header's line.
struct Block {
  int start = 0;
  std::string name;
  int line = 0;
  std::vector<Entry> entries;
};

// Prints each error to standard error at once and counts it. main writes no output while the count
// is above zero, so every check reports through Error and lets the run continue instead of
// stopping.
class Diagnostics {
 public:
  explicit Diagnostics(std::string file) : file_(std::move(file)) {}
  void Error(int line, const std::string& message) {
    std::cerr << file_ << ':' << line << ": error: " << message << '\n';
    ++count_;
  }
  int Count() const { return count_; }

 private:
  std::string file_;
  int count_ = 0;
};

// Strict UTF-8 decoding: no overlong forms, no surrogates, nothing above
// U+10FFFF. Answers nothing for invalid input.
std::optional<std::u32string> DecodeUtf8(const std::string& bytes) {
  std::u32string out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    int extra = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    // The lead byte gives the number of continuation bytes, its payload bits and the smallest code
    // point that length may encode. Bytes 0x80 to 0xBF and 0xF8 and up match no pattern and are
    // refused.
    if (lead < 0x80) {
      c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, c = lead & 0x07, minimum = 0x10000;
    } else {
      return std::nullopt;
    }
    if (i + static_cast<std::size_t>(extra) >= bytes.size()) return std::nullopt;  // cut short
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (next & 0x3F);
    }
    // C0 AF decodes to 0x2F, below the two-byte minimum 0x80, so this overlong form is refused. ED
    // A0 80 gives 0xD800, a surrogate. F5 80 80 80 passes the lead test but exceeds 0x10FFFF.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    out += c;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// The inverse of DecodeUtf8 for one code point; it expects a value no higher than 0x10FFFF, which
// holds for the decoded characters the parser passes it.
std::string EncodeUtf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

bool IsBlank(char32_t c) { return c == U' ' || c == U'\t'; }
bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Accepts either case and returns -1 for anything else, so callers test for a non-hex character
// with one comparison.
int HexValue(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
  return -1;
}

// Reads a decimal number of at most nine digits at `pos`.
std::optional<int> ReadNumber(const std::u32string& line, std::size_t& pos) {
  const std::size_t begin = pos;
  int value = 0;
  while (pos < line.size() && IsDigit(line[pos])) {
    // The check comes before the digit is added, so a tenth digit fails the whole number; nine
    // digits keep the value below 10^9 and inside int. Leading zeros count, so "0000001000" is
    // refused.
    if (pos - begin == 9) return std::nullopt;
    value = value * 10 + static_cast<int>(line[pos] - U'0');
    ++pos;
  }
  // No digit at pos also fails.
  if (pos == begin) return std::nullopt;
  return value;
}

void SkipBlanks(const std::u32string& line, std::size_t& pos) {
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
}

// Takes one decoded line at a time, in file order. The state carried across lines is the list of
// blocks, whose last block receives the entries, a map of every id defined so far, and skipping_,
// which drops the entries under a rejected header.
class Parser {
 public:
  explicit Parser(Diagnostics& diagnostics) : diagnostics_(diagnostics) {}

  // Trailing blanks are trimmed first, so a text's closing quote may be followed by spaces or tabs
  // and still end the line. A ';' counts as a comment only as the first non-blank.
  void ParseLine(int number, std::u32string line) {
    while (!line.empty() && IsBlank(line.back())) line.pop_back();
    std::size_t pos = 0;
    SkipBlanks(line, pos);
    if (pos == line.size() || line[pos] == U';') return;
    if (line[pos] == U'[')
      ParseBlockHeader(number, line, pos + 1);
    else
      ParseEntry(number, line, pos);
  }

  // Non-const so that main can pass the blocks on to CheckSameIds and GenerateSource; the entries
  // of each block are in file order.
  std::vector<Block>& Blocks() { return blocks_; }

 private:
  void ParseBlockHeader(int number, const std::u32string& line, std::size_t pos) {
    const std::optional<int> start = ReadNumber(line, pos);
    if (!start || *start <= 0 || *start % kBlockSize != 0) {
      diagnostics_.Error(number, "a block must start with \"[<first id> <language>]\", the first id a positive "
                                 "multiple of 1000");
      // Setting skipping_ makes the entries under this rejected header vanish silently. Without it
      // they would land in the previous block, and each would be reported as out of range.
      skipping_ = true;
      return;
    }
    // The number must be followed by a blank, and the trimmed line must end with ']'. "[1000]"
    // fails here because ']' follows the digits directly.
    if (pos >= line.size() || !IsBlank(line[pos]) || line.back() != U']') {
      diagnostics_.Error(number, "a block header is \"[<first id> <language>]\"");
      skipping_ = true;
      return;
    }
    SkipBlanks(line, pos);
    // The name runs from the first non-blank after the number up to the final ']', not including
    // it. pos is at most the index of that ']', since ']' is not blank, so the range is never
    // reversed; "[1000   ]" yields an empty name.
    std::u32string name(line.begin() + static_cast<std::ptrdiff_t>(pos), line.end() - 1);
    while (!name.empty() && IsBlank(name.back())) name.pop_back();
    if (name.empty()) {
      diagnostics_.Error(number, "the block has no language name");
      skipping_ = true;
      return;
    }
    // Only the first ids are compared, so two blocks may share a language name.
    for (const Block& block : blocks_) {
      if (block.start == *start) {
        diagnostics_.Error(number, "block " + std::to_string(*start) + " already starts on line " +
                                       std::to_string(block.line));
        skipping_ = true;
        return;
      }
    }
    Block block;
    block.start = *start;
    for (char32_t c : name) block.name += EncodeUtf8(c);
    block.line = number;
    blocks_.push_back(std::move(block));
    // A valid header ends any skipping begun by an earlier rejected one.
    skipping_ = false;
  }

  void ParseEntry(int number, const std::u32string& line, std::size_t pos) {
    // If the first header was rejected, blocks_ is still empty, so each entry after it is reported
    // here despite skipping_.
    if (blocks_.empty()) {
      diagnostics_.Error(number, "an entry before the first block header");
      return;
    }
    if (skipping_) return;  // the block header was already reported
    Block& block = blocks_.back();
    const std::optional<int> id = ReadNumber(line, pos);
    // The id must be followed by a blank before the quote: 1003"x" is refused.
    if (!id || pos >= line.size() || !IsBlank(line[pos])) {
      diagnostics_.Error(number, "an entry is <id> \"<text>\"");
      return;
    }
    // In block 2000, id 2999 is accepted and 3000 is refused.
    if (*id < block.start || *id >= block.start + kBlockSize) {
      diagnostics_.Error(number, "id " + std::to_string(*id) + " lies outside block " + std::to_string(block.start) +
                                     " (" + std::to_string(block.start) + " to " +
                                     std::to_string(block.start + kBlockSize - 1) + ")");
      return;
    }
    SkipBlanks(line, pos);
    if (pos >= line.size() || line[pos] != U'"') {
      diagnostics_.Error(number, "the text of id " + std::to_string(*id) + " must be in double quotes");
      return;
    }
    std::optional<std::u32string> text = ParseText(number, line, pos + 1);
    if (!text) return;
    // The text is parsed before this check, so a repeated id whose text is malformed reports only
    // the text error. The map spans all blocks, but disjoint ranges mean a repeat can only come
    // from the same block.
    const auto seen = lines_.find(*id);
    if (seen != lines_.end()) {
      diagnostics_.Error(number, "id " + std::to_string(*id) + " is already defined on line " +
                                     std::to_string(seen->second));
      return;
    }
    lines_.emplace(*id, number);
    block.entries.push_back(Entry{*id, std::move(*text), number});
  }

  // The text from just after its opening quote to its closing quote, which
  // must end the line.
  std::optional<std::u32string> ParseText(int number, const std::u32string& line, std::size_t pos) {
    std::u32string text;
    while (true) {
      // This also catches a closing quote taken by an escape, as in "abc\".
      if (pos >= line.size()) {
        diagnostics_.Error(number, "the text has no closing quote");
        return std::nullopt;
      }
      const char32_t c = line[pos++];
      if (c == U'"') break;
      // Raw tabs and DEL are refused as well. Only code points below U+0020 and U+007F are
      // checked; every other decoded character is kept as it is.
      if (c < 0x20 || c == 0x7F) {
        diagnostics_.Error(number, "a control character in a text; write it as an escape");
        return std::nullopt;
      }
      if (c != U'\\') {
        text += c;
        continue;
      }
      // A backslash as the line's last character.
      if (pos >= line.size()) {
        diagnostics_.Error(number, "the line ends inside an escape");
        return std::nullopt;
      }
      const char32_t escape = line[pos++];
      switch (escape) {
        case U'r': text += U'\r'; break;
        case U'n': text += U'\n'; break;
        case U't': text += U'\t'; break;
        case U'\\': text += U'\\'; break;
        case U'"': text += U'"'; break;
        case U'u': {
          char32_t value = 0;
          for (int k = 0; k < 4; ++k) {
            const int digit = pos < line.size() ? HexValue(line[pos]) : -1;
            if (digit < 0) {
              diagnostics_.Error(number, "\\u must be followed by four hexadecimal digits");
              return std::nullopt;
            }
            value = value * 16 + static_cast<char32_t>(digit);
            ++pos;
          }
          if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) {
            diagnostics_.Error(number, "\\u escape of a NUL or surrogate character");
            return std::nullopt;
          }
          text += value;
          break;
        }
        default: {
          // The escape character is re-encoded so that the message shows it as written.
          diagnostics_.Error(number, "unknown escape \\" + EncodeUtf8(escape));
          return std::nullopt;
        }
      }
    }
    // Anything after the closing quote is refused, including a ';' comment; trailing blanks were
    // already trimmed by ParseLine.
    if (pos != line.size()) {
      diagnostics_.Error(number, "unexpected characters after the closing quote");
      return std::nullopt;
    }
    return text;
  }

  Diagnostics& diagnostics_;
  std::vector<Block> blocks_;
  std::map<int, int> lines_;  // id -> line that defines it
  // True from a rejected header until the next valid one.
  bool skipping_ = false;
};

// Every block must hold the ids of the first block, each moved by its start.
void CheckSameIds(const std::vector<Block>& blocks, Diagnostics& diagnostics) {
  // With no block, main has already reported an error, so there is nothing to compare.
  if (blocks.empty()) return;
  const Block& reference = blocks.front();
  std::set<int> expected;
  // The offsets are taken from the first block. If block 1000 holds 1003, offset 3 is expected,
  // and block 2000 must hold 2003.
  for (const Entry& entry : reference.entries) expected.insert(entry.id - reference.start);
  for (const Block& block : blocks) {
    // The reference block is recognised by its address, not by its first id.
    if (&block == &reference) continue;
    std::set<int> present;
    for (const Entry& entry : block.entries) {
      present.insert(entry.id - block.start);
      // An extra id is reported at its own line. A missing id is reported below, at the header
      // line of the block that lacks it, naming the reference id it mirrors.
      if (expected.count(entry.id - block.start) == 0)
        diagnostics.Error(entry.line, "id " + std::to_string(entry.id) + " has no counterpart in block " +
                                          std::to_string(reference.start) + " " + reference.name);
    }
    for (int offset : expected)
      if (present.count(offset) == 0)
        diagnostics.Error(block.line, "block " + std::to_string(block.start) + " " + block.name + " lacks id " +
                                          std::to_string(block.start + offset) + " (present as " +
                                          std::to_string(reference.start + offset) + " in block " +
                                          std::to_string(reference.start) + " " + reference.name + ")");
  }
}

// A wide string literal that the compiler turns into the same characters
// whatever the width of wchar_t. Octal escapes stop after three digits and
// universal names have a fixed length, so no escape swallows what follows.
std::string WideLiteral(const std::u32string& text) {
  std::string out = "L\"";
  char buffer[16];
  for (char32_t c : text) {
    // The quote, the backslash and the three named controls get their short escapes, and printable
    // ASCII is copied as it is.
    if (c == U'"') {
      out += "\\\"";
    } else if (c == U'\\') {
      out += "\\\\";
    } else if (c == U'\r') {
      out += "\\r";
    } else if (c == U'\n') {
      out += "\\n";
    } else if (c == U'\t') {
      out += "\\t";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else if (c < 0xA0) {
      std::snprintf(buffer, sizeof buffer, "\\%03o", static_cast<unsigned>(c));
      out += buffer;
    } else if (c < 0x10000) {
      std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
      out += buffer;
    } else {
      std::snprintf(buffer, sizeof buffer, "\\U%08X", static_cast<unsigned>(c));
      out += buffer;
    }
  }
  out += '"';
  return out;
}

// Gathers pointers to every block's entries, so the blocks must outlive the call, and sorts them
// by id into one array. The table is thus ordered by id whatever order the source uses, and ids
// are unique after parsing, so that order is fixed.
std::string GenerateSource(const std::vector<Block>& blocks) {
  std::vector<const Entry*> entries;
  for (const Block& block : blocks)
    for (const Entry& entry : block.entries) entries.push_back(&entry);
  std::sort(entries.begin(), entries.end(), [](const Entry* a, const Entry* b) { return a->id < b->id; });

  std::ostringstream out;
  out << "// Generated by qv-stringtable from res/strings.txt; edit that file instead.\n"
         "#include \"app/string_table.h\"\n\n"
         "namespace {\n\n"
         "constexpr StringTableEntry kEntries[] = {\n";
  // Each row is {id, wide literal}; the generated file relies on StringTableEntry from
  // app/string_table.h and on std::span.
  for (const Entry* entry : entries) out << "    {" << entry->id << ", " << WideLiteral(entry->text) << "},\n";
  out << "};\n\n"
         "}  // namespace\n\n"
         "std::span<const StringTableEntry> BuiltInStringTable() { return kEntries; }\n";
  return out.str();
}

// Writes beside the target and renames, so that a failed run never leaves a
// half-written source for the compiler.
bool WriteAtomically(const std::string& path, const std::string& content) {
  const std::string temporary = path + ".tmp";
  {
    // The inner scope closes the stream before the rename, and trunc discards any leftover .tmp
    // file.
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << content;
    // Flushing before the state check lets a failed write show up in !file.
    file.flush();
    if (!file) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  // When the rename fails, the temporary file is removed and the target keeps its previous
  // content.
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Wrong usage also exits with status 2.
  if (argc != 3) {
    std::cerr << "usage: qv-stringtable <source.txt> <output.cpp>\n";
    return 2;
  }
  const std::string sourcePath = argv[1];
  // Binary mode keeps the CR bytes, which the line loop strips itself.
  std::ifstream file(sourcePath, std::ios::binary);
  if (!file) {
    std::cerr << sourcePath << ": error: cannot read the file\n";
    return 2;
  }
  std::ostringstream buffer;
  buffer << file.rdbuf();
  const std::string content = buffer.str();
  // Only a hard read error counts; reaching the end of the file is expected.
  if (file.bad()) {
    std::cerr << sourcePath << ": error: cannot read the file\n";
    return 2;
  }

  Diagnostics diagnostics(sourcePath);
  Parser parser(diagnostics);
  std::size_t begin = 0;
  // A leading UTF-8 byte order mark is skipped so that it is not decoded into the first line;
  // compare also works on content shorter than three bytes.
  if (content.compare(0, 3, "\xEF\xBB\xBF") == 0) begin = 3;  // a byte order mark
  int number = 0;
  while (begin < content.size()) {
    // Each line ends at an LF or at the end of the content, and a CR before the LF is dropped. A
    // final newline adds no empty line, because begin then reaches the size.
    std::size_t end = content.find('\n', begin);
    if (end == std::string::npos) end = content.size();
    std::string bytes = content.substr(begin, end - begin);
    if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
    // Line numbers start at 1 and count every line, comments and blank lines included.
    ++number;
    const std::optional<std::u32string> line = DecodeUtf8(bytes);
    // An undecodable line is reported and skipped, and parsing goes on so that one run shows all
    // the errors.
    if (!line)
      diagnostics.Error(number, "the line is not valid UTF-8");
    else
      parser.ParseLine(number, *line);
    begin = end + 1;
  }

  std::vector<Block>& blocks = parser.Blocks();
  // number is the last line's number, or 0 for an empty file.
  if (blocks.empty()) diagnostics.Error(number, "the source holds no block");
  // Runs even after earlier errors, so cross-block mismatches are reported in the same run.
  CheckSameIds(blocks, diagnostics);
  // Any error, whether from decoding, parsing or the cross-block check, stops the run before the
  // output is touched.
  if (diagnostics.Count() > 0) return 1;

  if (!WriteAtomically(argv[2], GenerateSource(blocks))) {
    std::cerr << argv[2] << ": error: cannot write the file\n";
    return 2;
  }
  return 0;
}
