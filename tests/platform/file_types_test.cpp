// Document types as a shared MIME-info package and a hidden desktop entry:
// exact content, escaping of the program and the texts, refusal of fields
// that could break either file, the folders a registration had to create,
// and removal.
#include "platform/file_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "support/machine_root_fixture.h"

namespace {
namespace fs = boost::filesystem;

// Fields in the order the expected files show them: Id names both files, MimeType and Extension
// fill the type and glob, Description the comment, and ProgramName the entry's Name.
const platform::DocumentType kType{L"quorvane-tessorand", L"application/x-tessorand-document", L"tsd",
                                   L"Tessorand document", L"Tessorand 5.01a"};

class FileTypesTest : public qvtest::MachineRootTest {
 protected:
  // Paths of the two files under the fixture's root, each named after the type's Id.
  fs::path Package() const { return InRoot("/usr/local/share/mime/packages/quorvane-tessorand.xml"); }
  fs::path Entry() const { return InRoot("/usr/local/share/applications/quorvane-tessorand.desktop"); }
};

TEST_F(FileTypesTest, ARegistrationWritesThePackageAndTheHandlerAndNamesTheFoldersItMade) {
  // Only the applications folder is made beforehand, so the test can check that just the missing
  // mime folders are reported.
  fs::create_directories(InRoot("/usr/local/share/applications"));
  std::vector<fs::path> created;
  std::error_code ec;
  // The program path contains a space, which is why the Exec line below wraps it in double quotes
  // before %f.
  ASSERT_TRUE(platform::RegisterDocumentType(kType, L"/opt/Quorvane/Tessorand 5/Tessorand", created, ec))
      << ec.message();
  EXPECT_EQ(ReadFile(Package()),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
            "  <mime-type type=\"application/x-tessorand-document\">\n"
            "    <comment>Tessorand document</comment>\n"
            "    <glob pattern=\"*.tsd\"/>\n"
            "  </mime-type>\n"
            "</mime-info>\n");
  EXPECT_EQ(ReadFile(Entry()),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Tessorand 5.01a\n"
            "Exec=\"/opt/Quorvane/Tessorand 5/Tessorand\" %f\n"
            "MimeType=application/x-tessorand-document;\n"
            "NoDisplay=true\n");
  // created lists only the folders that did not exist, outermost first; the existing applications
  // folder is left out.
  EXPECT_EQ(created, (std::vector<fs::path>{InRoot("/usr/local/share/mime"), InRoot("/usr/local/share/mime/packages")}))
      << "parents first; the applications folder existed";
  // Only the permission bits are compared: the entry must be mode 0644.
  EXPECT_EQ(fs::status(Entry()).permissions() & 0777, 0644);

  // Registering again replaces both files and creates nothing.
  created.clear();
  // A different program on the second call shows that the entry is rewritten; the folders exist by
  // now, so created stays empty.
  ASSERT_TRUE(platform::RegisterDocumentType(kType, L"/srv/Tessorand", created, ec)) << ec.message();
  EXPECT_TRUE(created.empty());
  EXPECT_NE(ReadFile(Entry()).find("Exec=\"/srv/Tessorand\" %f\n"), std::string::npos);

  std::vector<fs::path> removed;
  ASSERT_TRUE(platform::UnregisterDocumentType(kType, removed, ec)) << ec.message();
  // removed names each file deleted, the entry before the package, and the folders made at
  // registration stay in place.
  EXPECT_EQ(removed, (std::vector<fs::path>{Entry(), Package()}));
  EXPECT_TRUE(fs::exists(InRoot("/usr/local/share/mime/packages"))) << "folders are the caller's to remove";
  // Nothing left to remove is no failure.
  removed.clear();
  // The second call finds neither file and still succeeds, with an empty list.
  EXPECT_TRUE(platform::UnregisterDocumentType(kType, removed, ec));
  EXPECT_TRUE(removed.empty());
}

// The program and the texts cannot change what the handler starts or break
// the package: the program is quoted and escaped, the texts escaped.
TEST_F(FileTypesTest, ProgramAndTextsAreEscaped) {
  platform::DocumentType type = kType;
  // The description holds every character XML escapes here: <, >, & and the double quote.
  type.Description = L"<Tessorand> & \"friends\"";
  // A leading space and a backslash: the entry writes the space as \s and doubles the backslash.
  type.ProgramName = L" Tessorand\\5";
  std::vector<fs::path> created;
  std::error_code ec;
  ASSERT_TRUE(platform::RegisterDocumentType(type, L"/opt/$HOME/`id`/a\"b/100%/Tessorand", created, ec))
      << ec.message();
  EXPECT_NE(ReadFile(Package()).find("<comment>&lt;Tessorand&gt; &amp; &quot;friends&quot;</comment>"),
            std::string::npos);
  const std::string entry = ReadFile(Entry());
  EXPECT_NE(entry.find("Name=\\sTessorand\\\\5\n"), std::string::npos) << entry;
  // Exec escaping has two layers: inside the quoted argument $, `, the double quote and the
  // backslash each get a backslash, then the value's string escaping doubles that backslash, so $
  // ends up after two backslashes in the file; % becomes %% so it is not read as a field code.
  EXPECT_NE(entry.find("Exec=\"/opt/\\\\$HOME/\\\\`id\\\\`/a\\\\\"b/100%%/Tessorand\" %f\n"), std::string::npos)
      << entry;
}

TEST_F(FileTypesTest, FieldsThatCouldBreakTheFilesAreRefusedAndNothingIsWritten) {
  // Copies kType and lets the lambda change one field, so each row differs from a valid type in
  // one place only.
  const auto with = [](auto change) {
    platform::DocumentType type = kType;
    change(type);
    return type;
  };
  const struct {
    const char* name;
    platform::DocumentType type;
    std::wstring program;
  } rows[] = {
      {"an id with a slash", with([](auto& t) { t.Id = L"../evil"; }), L"/opt/p"},
      {"an id in capitals", with([](auto& t) { t.Id = L"Tessorand"; }), L"/opt/p"},
      {"an empty id", with([](auto& t) { t.Id = L""; }), L"/opt/p"},
      {"a MIME type without a slash", with([](auto& t) { t.MimeType = L"tessorand"; }), L"/opt/p"},
      {"a MIME type with a quote", with([](auto& t) { t.MimeType = L"application/x\"y"; }), L"/opt/p"},
      {"an extension with a dot", with([](auto& t) { t.Extension = L"t.sd"; }), L"/opt/p"},
      {"an extension with a star", with([](auto& t) { t.Extension = L"*"; }), L"/opt/p"},
      {"a description with a line break", with([](auto& t) { t.Description = L"a\nb"; }), L"/opt/p"},
      {"an empty program name", with([](auto& t) { t.ProgramName = L""; }), L"/opt/p"},
      {"a relative program", kType, L"opt/p"},
      {"a program with a line break", kType, L"/opt/p\nX-Evil=1"},
  };
  // Each row must fail with invalid_argument and report no folders, so validation runs before any
  // folder is made.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<fs::path> created;
    std::error_code ec;
    EXPECT_FALSE(platform::RegisterDocumentType(row.type, row.program, created, ec));
    EXPECT_EQ(ec, std::errc::invalid_argument);
    EXPECT_TRUE(created.empty());
  }
  // After all rows not even /usr exists under the root: no refused call wrote anything.
  EXPECT_FALSE(fs::exists(InRoot("/usr")));
}

}  // namespace
