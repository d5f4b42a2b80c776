// Finding the package's entries by their path below the extraction
// directory, as the copies straight from the package do.
#include "package/package_index.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "package_test_support.h"

namespace {

using package_test::Dir;
using package_test::File;
using Kind = CPackedFiles::Kind;

// Each test starts from one package built in memory, its entry list read back, and an index built
// over that list; the tree holds "bin.old" beside "bin", an empty directory, and a top-level file
// outside PackageFiles.
class PackageIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes_ = package_test::Pack({
        Dir("PackageFiles",
            {File("SetupScript.xml", "<Config/>"),
             Dir("bin", {File("App.exe", "exe"), File("b.dll", "dll"),
                         Dir("plugins", {File("p.dll", "plugin")})}),
             Dir("bin.old", {File("x.txt", "x")}), Dir("empty", {})}),
        File("top.txt", "top"),
    });
    // A fatal failure in SetUp skips the test body, so no test runs against a half-built index.
    ASSERT_EQ(kOk, package_test::ReadList(bytes_, &entries_));
    ASSERT_EQ(kOk, index_.Build(entries_));
  }
  std::wstring PathAt(size_t entry) const { return package_test::PathOf(entries_, entry); }
  // name -> whether it is a directory; each name must come once.
  std::map<std::wstring, bool> Children(const std::wstring& relative) {
    std::vector<CPackedFiles::Child> children;
    EXPECT_EQ(kOk, index_.List(relative, &children));
    std::map<std::wstring, bool> named;
    for (const CPackedFiles::Child& child : children) {
      // emplace yields false for a name already seen, so a child listed twice fails here with its
      // name.
      EXPECT_TRUE(named.emplace(child.name, child.isDirectory).second) << child.name;
    }
    return named;
  }

  std::vector<uint8_t> bytes_;
  PackageEntryList entries_;
  CPackageIndex index_;
};

TEST_F(PackageIndexTest, FindsFilesAndDirectoriesIgnoringLetterCase) {
  struct Case {
    const wchar_t* relative;
    Kind kind;
  } const cases[] = {
      {L"", Kind::kDirectory},
      {L"PackageFiles", Kind::kDirectory},
      {L"packagefiles\\BIN", Kind::kDirectory},
      {L"PackageFiles\\bin\\plugins", Kind::kDirectory},
      {L"PackageFiles\\empty", Kind::kDirectory},
      {L"PackageFiles\\SetupScript.xml", Kind::kFile},
      {L"PACKAGEFILES\\bin\\app.EXE", Kind::kFile},
      {L"top.txt", Kind::kFile},
      {L"PackageFiles\\bi", Kind::kNone},       // a prefix of a name is no name
      {L"PackageFiles\\bin\\App", Kind::kNone},
      {L"PackageFiles\\missing.txt", Kind::kNone},
      {L"PackageFiles\\SetupScript.xml\\x", Kind::kNone},
  };
  for (const Case& c : cases) {
    // SIZE_MAX is no valid index, so a file that Find reports without setting the entry fails the
    // check below.
    size_t entry = SIZE_MAX;
    EXPECT_EQ(c.kind, index_.Find(c.relative, &entry)) << c.relative;
    if (c.kind == Kind::kFile) {
      ASSERT_LT(entry, entries_.size()) << c.relative;
      const std::wstring path = PathAt(entry);
      // Lengths, not text, are compared because the query's letter case differs from the
      // package's. A nested path carries one leading backslash: "\PackageFiles\bin\App.exe" is 25
      // characters, and minus 1 gives the 24 of "PACKAGEFILES\bin\app.EXE".
      EXPECT_EQ(path.size() - (path[0] == L'\\'), wcslen(c.relative)) << path;
    }
  }
}

TEST_F(PackageIndexTest, ListsEachChildOnceAsThePackageSpellsIt) {
  using Named = std::map<std::wstring, bool>;
  // The query is lowercase, yet the names come back spelled as they were packed.
  EXPECT_EQ((Named{{L"App.exe", false}, {L"b.dll", false}, {L"plugins", true}}),
            Children(L"packagefiles\\bin"));
  // "bin.old" sorts between "bin" and what is in it, and is a sibling.
  EXPECT_EQ((Named{{L"bin", true}, {L"bin.old", true}, {L"empty", true},
                   {L"SetupScript.xml", false}}),
            Children(L"PackageFiles"));
  EXPECT_EQ((Named{{L"PackageFiles", true}, {L"top.txt", false}}), Children(L""));
  // An empty directory still lists with kOk, just with no children.
  EXPECT_TRUE(Children(L"PackageFiles\\empty").empty());
}

TEST_F(PackageIndexTest, EntriesAtADirectoryAreEverythingBelowIt) {
  std::vector<size_t> below;
  ASSERT_EQ(kOk, index_.EntriesAt(L"PackageFiles\\BIN", &below));
  std::vector<std::wstring> paths;
  for (const size_t entry : below) paths.push_back(PathAt(entry));
  // These are App.exe, b.dll and plugins\p.dll; the plugins directory adds no entry of its own,
  // and bin.old's x.txt is left out.
  EXPECT_EQ(3u, paths.size());
  for (const std::wstring& path : paths) {
    // The trailing backslash in the prefix is what tells bin apart from bin.old.
    EXPECT_EQ(0u, path.find(L"\\PackageFiles\\bin\\")) << path;
  }
  below.clear();
  ASSERT_EQ(kOk, index_.EntriesAt(L"top.txt", &below));
  EXPECT_EQ(1u, below.size());
  below.clear();
  // An empty path is the root, so every entry is below it.
  ASSERT_EQ(kOk, index_.EntriesAt(L"", &below));
  EXPECT_EQ(entries_.size(), below.size());
}

TEST(PackageIndex, OfTwoSpellingsOfOnePathTheLastWritten) {
  // Extraction writes both; the later one is what stays on disk.
  const std::vector<uint8_t> bytes = package_test::Pack(
      {Dir("d", {File("a.txt", "first"), File("A.TXT", "second")})});
  PackageEntryList entries;
  ASSERT_EQ(kOk, package_test::ReadList(bytes, &entries));
  CPackageIndex index;
  ASSERT_EQ(kOk, index.Build(entries));
  size_t entry = SIZE_MAX;
  ASSERT_EQ(Kind::kFile, index.Find(L"d\\a.txt", &entry));
  size_t last = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    // "\d\a.txt" and "\d\A.TXT" are both 8 characters and are the only entries, so this keeps the
    // later list index of the two.
    if (package_test::PathOf(entries, i).size() == 8) last = i;
  }
  EXPECT_EQ(last, entry);
}

}  // namespace
