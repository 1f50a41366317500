/*
 * Checks the built-in string table and the qv-stringtable generator that produces it. The table
 * must be sorted with unique ids. Each language must hold the same base ids at its own offset,
 * with "#" marking an untranslated entry. Translations must keep English's placeholders and
 * quotes, and the exit question must use CRLF line breaks. The generator tests write sources under
 * the machine-root fixture and run the built program. They check the sorted output, the
 * line-numbered error messages, the exit statuses, and whether an output file is left.
 */
#include "app/string_table.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/languages.h"
#include "support/machine_root_fixture.h"

namespace {

// The base ids of the French block.
std::set<int> BaseIds() {
  // 19 + 16 + 11 + 1 gives 47 base ids. 1116 and 1128 are deliberate gaps.
  std::set<int> ids;
  for (int id = 1000; id <= 1018; ++id) ids.insert(id);
  for (int id = 1100; id <= 1115; ++id) ids.insert(id);
  for (int id = 1117; id <= 1127; ++id) ids.insert(id);
  ids.insert(1129);
  return ids;
}

std::map<int, std::wstring> TableById() {
  std::map<int, std::wstring> texts;
  // emplace keeps the first text of a repeated id; the sortedness test is what catches duplicates.
  for (const StringTableEntry& entry : BuiltInStringTable()) texts.emplace(entry.id, std::wstring(entry.text));
  return texts;
}

TEST(BuiltInStringTable, IsSortedWithUniqueIds) {
  const auto table = BuiltInStringTable();
  ASSERT_FALSE(table.empty());
  // Strict less-than proves order and uniqueness together.
  for (std::size_t i = 1; i < table.size(); ++i) EXPECT_LT(table[i - 1].id, table[i].id) << table[i].id;
}

TEST(BuiltInStringTable, EveryLanguageBlockHoldsExactlyTheBaseIds) {
  const std::set<int> base = BaseIds();
  const auto texts = TableById();
  std::set<int> covered;
  for (LanguageCode code = 0; code < kLanguageCount; ++code) {
    const int offset = LanguageStringOffset(code);
    for (int id : base) {
      EXPECT_EQ(texts.count(id + offset), 1u) << "language " << code << " lacks " << id + offset;
      covered.insert(id + offset);
    }
  }
  // Nothing outside the blocks of the twenty languages.
  for (const auto& [id, text] : texts) EXPECT_EQ(covered.count(id), 1u) << "stray id " << id;
  // The total also fails if two languages share an offset, because their ids would collapse into
  // fewer entries than 47 per language.
  EXPECT_EQ(texts.size(), base.size() * kLanguageCount);
}

// The base ids a language translates; every other entry of it is "#".
std::set<int> TranslatedIds(LanguageCode code) {
  // Lists the partly or wholly untranslated languages. Every language not named falls to the
  // default and must translate all base ids.
  switch (code) {
    case kDutch:
    case kDanish:
    case kCzech:
    case kNorwegian:
      return {1001, 1002, 1003, 1004, 1005, 1006, 1008, 1009};
    case kHebrew:
      return {1001, 1002, 1003, 1004, 1008, 1009};
    case kBulgarian:
    case kChineseSimplified:
    case kGreek:
    case kPolish:
    case kVietnamese:
    case kJapanese:
    case kHungarian:
      return {};
    default:
      return BaseIds();  // the eight languages the wizard can show
  }
}

TEST(BuiltInStringTable, EachLanguageTranslatesWhatItShould) {
  const auto texts = TableById();
  for (LanguageCode code = 0; code < kLanguageCount; ++code) {
    const std::set<int> translated = TranslatedIds(code);
    // IsWizardLanguage must be true exactly for the languages with a full translation.
    EXPECT_EQ(IsWizardLanguage(code), translated == BaseIds()) << code;
    for (int id : BaseIds()) {
      // at() throws for a missing id; the block test above is what reports such gaps readably.
      const std::wstring& text = texts.at(id + LanguageStringOffset(code));
      if (translated.count(id)) {
        EXPECT_NE(text, L"#") << "language " << code << " base " << id;
        EXPECT_FALSE(text.empty()) << "language " << code << " base " << id;
      } else {
        EXPECT_EQ(text, L"#") << "language " << code << " base " << id;
      }
    }
  }
}

// "%n" placeholders of a text, with whether each appears in single quotes.
std::multiset<std::wstring> Placeholders(const std::wstring& text) {
  std::multiset<std::wstring> found;
  // The bound ignores a final lone "%". Only one digit is read, so "%12" counts as "%1".
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != L'%' || text[i + 1] < L'1' || text[i + 1] > L'9') continue;
    // Quoted means an apostrophe directly before the "%" and directly after the digit. For
    // example, "'%1'" yields "%1 quoted".
    const bool quoted = i > 0 && text[i - 1] == L'\'' && i + 2 < text.size() && text[i + 2] == L'\'';
    // A multiset, so a placeholder used twice in English must appear twice in each translation.
    found.insert(text.substr(i, 2) + (quoted ? L" quoted" : L""));
  }
  return found;
}

TEST(BuiltInStringTable, TranslationsKeepThePlaceholdersAndQuotesOfEnglish) {
  const auto texts = TableById();
  const int english = LanguageStringOffset(kEnglish);
  for (int id : BaseIds()) {
    const auto expected = Placeholders(texts.at(id + english));
    for (LanguageCode code = 0; code < kLanguageCount; ++code) {
      const std::wstring& text = texts.at(id + LanguageStringOffset(code));
      // Untranslated entries carry no placeholders and are skipped; English is compared with
      // itself.
      if (text == L"#") continue;
      EXPECT_EQ(Placeholders(text), expected) << "language " << code << " base " << id;
    }
  }
}

TEST(BuiltInStringTable, LineBreaksOfTheExitQuestionAreCrLf) {
  const auto texts = TableById();
  for (LanguageCode code = 0; code < kLanguageCount; ++code) {
    const std::wstring& text = texts.at(1110 + LanguageStringOffset(code));
    if (text == L"#") continue;
    // A paragraph break must follow a full stop.
    EXPECT_NE(text.find(L".\r\n\r\n"), std::wstring::npos) << code;
    // The first LF must sit right after the first CR-LF. For "A.\r\n\r\nB", "\r\n" is at 2 and
    // '\n' at 3. Only the first LF is checked this way.
    EXPECT_EQ(text.find(L'\n'), text.find(L"\r\n") + 1) << code;
  }
}

// The generator run on sources of our own.
class StringTableGeneratorTest : public qvtest::MachineRootTest {
 protected:
  // Runs the generator on `source`; returns its exit status and its messages.
  int Generate(const std::string& source, std::string* messages) {
    // The source is overwritten on each call, so cases in a loop never see an earlier source.
    WriteFile(SourcePath(), source);
    return qvtest::RunProgram(qvtest::BuiltProgram("qv-stringtable"), {SourcePath().string(), OutputPath().string()},
                              messages);
  }
  boost::filesystem::path SourcePath() const { return Root() / "strings.txt"; }
  boost::filesystem::path OutputPath() const { return Root() / "string_table.cpp"; }
};

TEST_F(StringTableGeneratorTest, WritesSortedWideLiterals) {
  const std::string source =
      "; comment\r\n"
      "[2000 English]\r\n"
      "2001 \"Two \\\"quoted\\\"\\r\\n\\ttab \\\\ back\"\n"
      "   2000   \"One\"   \n"
      "\n"
      "[1000 French]\n"
      "1000 \"Un\\u00A0:\"\n"
      "1001 \"D\xC3\xA9j\xC3\xA0 \xE2\x80\x93 \xF0\x9F\x98\x80 #\"\n";
  std::string messages;
  ASSERT_EQ(Generate(source, &messages), 0) << messages;
  const std::string generated = ReadFile(OutputPath());
  const std::size_t un = generated.find("{1000, L\"Un\\u00A0:\"}");
  const std::size_t deux = generated.find("{1001, L\"D\\u00E9j\\u00E0 \\u2013 \\U0001F600 #\"}");
  const std::size_t one = generated.find("{2000, L\"One\"}");
  const std::size_t two = generated.find("{2001, L\"Two \\\"quoted\\\"\\r\\n\\ttab \\\\ back\"}");
  ASSERT_NE(un, std::string::npos) << generated;
  ASSERT_NE(deux, std::string::npos) << generated;
  ASSERT_NE(one, std::string::npos) << generated;
  ASSERT_NE(two, std::string::npos) << generated;
  // Comparing the find positions proves the entries are written in ascending id order.
  EXPECT_LT(un, deux);
  EXPECT_LT(deux, one);
  EXPECT_LT(one, two);
  // No temporary file may remain beside the output.
  EXPECT_FALSE(boost::filesystem::exists(OutputPath().string() + ".tmp"));
}

struct BadSource {
  const char* what;
  std::string source;
  std::string message;  // expected in the output, after "strings.txt"
};

TEST_F(StringTableGeneratorTest, MalformedSourcesFailNamingTheLine) {
  const std::string good = "[1000 French]\n1000 \"Un\"\n[2000 English]\n2000 \"One\"\n";
  const BadSource cases[] = {
      {"invalid UTF-8", "[1000 French]\n1000 \"Un\"\n1001 \"D\xC3\"\n", ":3: error: the line is not valid UTF-8"},
      {"overlong UTF-8", "[1000 French]\n1000 \"\xC0\xAF\"\n", ":2: error: the line is not valid UTF-8"},
      {"encoded surrogate", "[1000 French]\n1000 \"\xED\xA0\x80\"\n", ":2: error: the line is not valid UTF-8"},
      {"unknown escape", good + "[3000 German]\n3000 \"a\\x41\"\n", ":6: error: unknown escape \\x"},
      {"short \\u", "[1000 French]\n1000 \"\\u00A\"\n", ":2: error: \\u must be followed by four hexadecimal digits"},
      {"\\u of NUL", "[1000 French]\n1000 \"a\\u0000\"\n", ":2: error: \\u escape of a NUL or surrogate"},
      {"\\u of a surrogate", "[1000 French]\n1000 \"\\uD800\"\n", ":2: error: \\u escape of a NUL or surrogate"},
      {"escape at the end", "[1000 French]\n1000 \"a\\", ":2: error: the line ends inside an escape"},
      {"no closing quote", "[1000 French]\n1000 \"Un\n", ":2: error: the text has no closing quote"},
      {"text after the quote", "[1000 French]\n1000 \"Un\" x\n", ":2: error: unexpected characters after the closing quote"},
      {"raw tab", "[1000 French]\n1000 \"a\tb\"\n", ":2: error: a control character in a text"},
      {"text without quotes", "[1000 French]\n1000 Un\n", ":2: error: the text of id 1000 must be in double quotes"},
      {"no id", "[1000 French]\n\"Un\"\n", ":2: error: an entry is <id> \"<text>\""},
      {"entry before a block", "1000 \"Un\"\n" + good, ":1: error: an entry before the first block header"},
      {"id outside its block", "[1000 French]\n1000 \"Un\"\n2000 \"One\"\n", ":3: error: id 2000 lies outside block 1000"},
      {"id twice", "[1000 French]\n1000 \"Un\"\n1000 \"Deux\"\n", ":3: error: id 1000 is already defined on line 2"},
      {"block twice", good + "[1000 Fran\xC3\xA7" "ais]\n1000 \"Un\"\n", ":5: error: block 1000 already starts on line 1"},
      {"block start not a multiple of 1000", "[1500 French]\n", ":1: error: a block must start with"},
      {"block without name", "[1000 ]\n", ":1: error: the block has no language name"},
      {"block header unclosed", "[1000 French\n", ":1: error: a block header is"},
      {"missing id in a block", good + "[3000 German]\n", ":5: error: block 3000 German lacks id 3000"},
      {"extra id in a block", good + "[3000 German]\n3000 \"Eins\"\n3001 \"Zwei\"\n",
       ":7: error: id 3001 has no counterpart in block 1000 French"},
      {"empty source", "; nothing\n", ":1: error: the source holds no block"},
  };
  // Every case must exit with 1, report the file name and line, and leave no output file.
  for (const BadSource& c : cases) {
    SCOPED_TRACE(c.what);
    std::string messages;
    EXPECT_EQ(Generate(c.source, &messages), 1) << messages;
    EXPECT_NE(messages.find("strings.txt" + c.message), std::string::npos) << messages;
    EXPECT_FALSE(boost::filesystem::exists(OutputPath()));
  }
}

// The generator goes on after the first error and reports both. A failed run leaves an existing
// output untouched.
TEST_F(StringTableGeneratorTest, ReportsEveryErrorAndKeepsAnEarlierOutput) {
  WriteFile(OutputPath(), "earlier output");
  std::string messages;
  EXPECT_EQ(Generate("[1000 French]\n1000 \"\\q\"\n1001 \"no end\n", &messages), 1);
  EXPECT_NE(messages.find("strings.txt:2: error: unknown escape \\q"), std::string::npos) << messages;
  EXPECT_NE(messages.find("strings.txt:3: error: the text has no closing quote"), std::string::npos) << messages;
  EXPECT_EQ(ReadFile(OutputPath()), "earlier output");
}

// Exit status 2 marks an unreadable source or a wrong argument count, distinct from 1 for a
// malformed source.
TEST_F(StringTableGeneratorTest, UnreadableSourceAndBadArguments) {
  std::string messages;
  EXPECT_EQ(qvtest::RunProgram(qvtest::BuiltProgram("qv-stringtable"),
                               {(Root() / "missing.txt").string(), OutputPath().string()}, &messages),
            2);
  EXPECT_NE(messages.find("missing.txt: error: cannot read the file"), std::string::npos) << messages;
  EXPECT_EQ(qvtest::RunProgram(qvtest::BuiltProgram("qv-stringtable"), {}, &messages), 2);
  EXPECT_NE(messages.find("usage:"), std::string::npos) << messages;
  EXPECT_FALSE(boost::filesystem::exists(OutputPath()));
}

}  // namespace
