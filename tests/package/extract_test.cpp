/*
 * Tests extraction and single-entry writing of CPackageReader on packages packed in memory by the
 * shared test helpers. The fixture packs a tree, attaches the reader, reads the list, and extracts
 * into a scratch directory, whose listing is then compared with the expected paths. Directories in
 * the listing end in a slash. The tests cover a whole tree, extracting over files already there, a
 * filter given as a full path, a failure when a file stands where a directory must go, hostile
 * names in a refused package, and the cases WriteEntry refuses.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/package_reader.h"
#include "package_test_support.h"

namespace {

using namespace package_test;

// A package attached to a reader, with its list read.
class ExtractTest : public testing::Test {
 protected:
  void Load(const std::vector<Node>& top) {
    package_ = Pack(top);
    reader_.Attach(package_.data(), static_cast<uint32_t>(package_.size()));
    // The list is cleared first, so calling Load twice in one test does not keep the first
    // package's entries.
    entries_.clear();
    ASSERT_EQ(kOk, reader_.ReadFileList(&entries_));
  }
  // An empty filter extracts every entry of the list.
  bool ExtractAll() { return reader_.Extract(entries_, L"", dest_.Destination().c_str()); }
  // Relative paths are written with slashes and read as UTF-8 through u8path.
  fs::path Out(const char* relative) const { return dest_.Path() / fs::u8path(relative); }

  std::vector<uint8_t> package_;
  CPackageReader reader_;
  PackageEntryList entries_;
  ScratchDir dest_;
};

TEST_F(ExtractTest, WritesTheWholeTree) {
  // The tree holds a zero-byte file, a name without an extension, an empty directory, names with
  // spaces and points, a chain of three nested directories, and a file beside PackageFiles at the
  // top. The listing must show each directory on its own, the empty one too.
  Load({Dir("PackageFiles",
            {File("SetupScript.xml", "<Setup/>"), File("LICENSE", "no extension"),
             File("empty.dat", ""), Dir("Empty Dir", {}),
             Dir("App 1.0", {Dir("bin", {Dir("x64", {File("core64.dll", std::string(70000, 'c'))})})})}),
        File("top.txt", "top")});
  ASSERT_TRUE(ExtractAll());
  const std::vector<std::string> expected = {
      "PackageFiles/",        "PackageFiles/App 1.0/",
      "PackageFiles/App 1.0/bin/", "PackageFiles/App 1.0/bin/x64/",
      "PackageFiles/App 1.0/bin/x64/core64.dll", "PackageFiles/Empty Dir/",
      "PackageFiles/LICENSE", "PackageFiles/SetupScript.xml",
      "PackageFiles/empty.dat", "top.txt"};
  EXPECT_EQ(expected, dest_.Listing());
  EXPECT_EQ("<Setup/>", ReadWholeFile(Out("PackageFiles/SetupScript.xml")));
  EXPECT_EQ("no extension", ReadWholeFile(Out("PackageFiles/LICENSE")));
  EXPECT_EQ(0u, fs::file_size(Out("PackageFiles/empty.dat")));
  EXPECT_EQ(std::string(70000, 'c'), ReadWholeFile(Out("PackageFiles/App 1.0/bin/x64/core64.dll")));
  EXPECT_TRUE(fs::is_empty(Out("PackageFiles/Empty Dir")));
}

TEST_F(ExtractTest, ExtractingTwiceReplacesEveryFile) {
  Load({Dir("PackageFiles", {File("a.txt", "first"), File("b", "second")})});
  ASSERT_TRUE(ExtractAll());
  // "changed and longer" is longer than "first", so any of its bytes left after the second
  // extraction would show up in the comparison. The empty b checks the other way round: the file
  // must grow back to its full contents.
  WriteWholeFile(Out("PackageFiles/a.txt"), "changed and longer");
  WriteWholeFile(Out("PackageFiles/b"), "");
  ASSERT_TRUE(ExtractAll());
  EXPECT_EQ("first", ReadWholeFile(Out("PackageFiles/a.txt")));
  EXPECT_EQ("second", ReadWholeFile(Out("PackageFiles/b")));
}

TEST_F(ExtractTest, FilterSelectsOneEntryIgnoringCase) {
  Load({Dir("PackageFiles", {File("SetupScript.xml", "<Setup/>"), File("other.txt", "o")})});
  // The filter starts with a backslash, names the path from the root and differs from the entry
  // only in letter case. Only the file and the directory it needs are written.
  ASSERT_TRUE(reader_.Extract(entries_, L"\\packagefiles\\SETUPSCRIPT.XML",
                              dest_.Destination().c_str()));
  EXPECT_EQ((std::vector<std::string>{"PackageFiles/", "PackageFiles/SetupScript.xml"}),
            dest_.Listing());
}

TEST_F(ExtractTest, FilterMatchingNothingWritesNothing) {
  Load({Dir("PackageFiles", {File("SetupScript.xml", "<Setup/>")})});
  // One filter names a file that does not exist. The other goes below a file as though it were a
  // directory. Both return false, and neither creates even PackageFiles.
  EXPECT_FALSE(reader_.Extract(entries_, L"\\PackageFiles\\Setup.xml", dest_.Destination().c_str()));
  EXPECT_FALSE(reader_.Extract(entries_, L"\\PackageFiles\\SetupScript.xml\\x",
                               dest_.Destination().c_str()));
  EXPECT_TRUE(dest_.Listing().empty());
}

TEST_F(ExtractTest, AnEmptyListSucceeds) {
  // Nothing is attached here, and an empty list is still a success.
  EXPECT_TRUE(reader_.Extract(PackageEntryList(), L"", dest_.Destination().c_str()));
  EXPECT_TRUE(dest_.Listing().empty());
}

TEST_F(ExtractTest, AFileWhereADirectoryMustGoFailsTheExtraction) {
  Load({Dir("PackageFiles", {Dir("sub", {File("a", "1")})})});
  fs::create_directories(Out("PackageFiles"));
  // The file stands where the directory sub must be created. Extract must return false and leave
  // the file's contents as they were.
  WriteWholeFile(Out("PackageFiles/sub"), "in the way");
  EXPECT_FALSE(ExtractAll());
  EXPECT_EQ("in the way", ReadWholeFile(Out("PackageFiles/sub")));
}

// A refused package leaves the scratch directory around the destination
// untouched, whatever the caller does with the entries read before the
// refusal.
TEST(ExtractRefused, NothingIsWrittenOutsideTheDestination) {
  // Names that climb out with "..", with either kind of separator, and a drive-relative name.
  const char* hostileNames[] = {"..", "../escaped.txt", "..\\escaped.txt", "C:escaped.txt"};
  for (const char* name : hostileNames) {
    SCOPED_TRACE(name);
    ScratchDir scratch;
    const fs::path dest = scratch.Path() / "dest";
    fs::create_directories(dest);
    RawPackage raw;
    // A hand-built package: four data bytes, and two file records that both point at them, listed
    // together. The size taken after that inner list becomes the range of the PackageFiles
    // directory record, which the top list holds alone.
    raw.Bytes("evil").Record(0, 4, kEntryFile, "fine.txt").Record(0, 4, kEntryFile, name).List(0, 2);
    const uint32_t size = raw.Size();
    raw.Record(0, size, kEntryDirectory, "PackageFiles").List(0, 1).Trailer();
    CPackageReader reader;
    reader.Attach(raw.Get().data(), static_cast<uint32_t>(raw.Get().size()));
    PackageEntryList entries;
    // The list may still hold entries read before the refusal, and Extract is run on them with its
    // result unchecked. The test asks only that every item in the scratch listing starts with
    // "dest/"; rfind(prefix, 0) == 0 is a starts-with test.
    EXPECT_EQ(kErrBadData, reader.ReadFileList(&entries));
    reader.Extract(entries, L"", (dest.wstring() + static_cast<wchar_t>(fs::path::preferred_separator)).c_str());
    for (const std::string& item : scratch.Listing()) {
      EXPECT_EQ(0u, item.rfind("dest/", 0)) << item;
    }
  }
}

TEST(WriteEntry, RefusesWhatItCannotWrite) {
  ScratchDir scratch;
  const std::vector<uint8_t> package = Pack({File("a", "abc")});
  CPackageReader reader;
  PackageEntry entry;
  entry.offset = 0;
  entry.size = 3;
  const std::wstring target = (scratch.Path() / "out.bin").wstring();
  // The refusals are tried in turn: nothing attached, an empty target, a directory entry, and an
  // offset one byte before the end with size 3. After all of them out.bin must not exist, and the
  // plain entry then writes "abc".
  EXPECT_FALSE(reader.WriteEntry(entry, target.c_str()));  // nothing attached
  reader.Attach(package.data(), static_cast<uint32_t>(package.size()));
  EXPECT_FALSE(reader.WriteEntry(entry, L""));
  PackageEntry directory = entry;
  directory.flags = kEntryDirectory;
  EXPECT_FALSE(reader.WriteEntry(directory, target.c_str()));
  PackageEntry outside = entry;
  outside.offset = static_cast<uint32_t>(package.size()) - 1;
  EXPECT_FALSE(reader.WriteEntry(outside, target.c_str()));
  EXPECT_FALSE(fs::exists(scratch.Path() / "out.bin"));
  EXPECT_TRUE(reader.WriteEntry(entry, target.c_str()));
  EXPECT_EQ("abc", ReadWholeFile(scratch.Path() / "out.bin"));
}

}  // namespace
