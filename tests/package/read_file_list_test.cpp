/*
 * Reads packages back with ReadFileList; some are packed through CPackageWriter and some are laid
 * out byte by byte with RawPackage. The tests pin the list order, absolute offsets built from each
 * level's base, and appending to a list that already holds entries. They also cover the trailer
 * marker, name limits and refused names, names decoded from the ANSI code page, and bounds on
 * every region and record count. Nesting depth and reading with nothing attached are checked last.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/package_reader.h"
#include "package_test_support.h"

namespace {

using namespace package_test;

TEST(ReadFileList, DepthFirstInReverseStoredOrder) {
  const std::vector<uint8_t> package = Pack({
      File("top.txt", "t"),
      Dir("PackageFiles", {File("a.txt", "aa"), Dir("empty", {}), Dir("sub", {File("b", "bbb")}),
                           File("z.ini", "")}),
  });
  PackageEntryList entries;
  ASSERT_EQ(kOk, ReadList(package, &entries));
  // Stored order is reversed, and each directory's contents follow depth first. Nested paths begin
  // with a backslash and top-level ones do not; an empty directory appears with a trailing
  // backslash, and a non-empty one does not appear at all.
  const std::vector<std::wstring> expected = {
      L"\\PackageFiles\\z.ini", L"\\PackageFiles\\sub\\b", L"\\PackageFiles\\empty\\",
      L"\\PackageFiles\\a.txt", L"top.txt"};
  EXPECT_EQ(expected, Paths(entries));
  EXPECT_EQ(0u, entries[0].size);
  EXPECT_EQ(3u, entries[1].size);
  EXPECT_EQ(L"b", NameOf(entries, 1));
  EXPECT_EQ(L"empty", NameOf(entries, 2));
  EXPECT_EQ(kEntryDirectory, entries[2].flags);
  EXPECT_EQ(kEntryFile, entries[3].flags);
  // offset indexes the whole package, so it lands on the first byte of "aa".
  EXPECT_EQ('a', package[entries[3].offset]);
}

TEST(ReadFileList, EachLevelAddsItsOwnBase) {
  const std::vector<uint8_t> package = Pack({File("pad", "0123456789"),
                                             Dir("A", {File("x", "xx"),
                                                       Dir("B", {File("y", "yyy"),
                                                                 Dir("C", {File("deep.bin", "DEEP")})})})});
  PackageEntryList entries;
  ASSERT_EQ(kOk, ReadList(package, &entries));
  ASSERT_EQ(4u, entries.size());
  EXPECT_EQ(L"\\A\\B\\C\\deep.bin", PathOf(entries, 0));
  // The bases of every enclosing level are added, so the offset lands on "DEEP" itself.
  EXPECT_EQ("DEEP", std::string(package.begin() + entries[0].offset,
                                package.begin() + entries[0].offset + entries[0].size));
}

TEST(ReadFileList, AppendsToWhatTheListHeld) {
  PackageEntryList entries;
  ASSERT_EQ(kOk, ReadList(Pack({Dir("First", {Dir("sub", {File("a", "1")})}), File("t", "2")}),
                          &entries));
  ASSERT_EQ(kOk, ReadList(Pack({Dir("Second", {File("b", "3"), Dir("empty", {})})}), &entries));
  // The second package's entries follow the first's, which are left as they were.
  EXPECT_EQ((std::vector<std::wstring>{L"t", L"\\First\\sub\\a", L"\\Second\\empty\\",
                                       L"\\Second\\b"}),
            Paths(entries));
}

TEST(ReadFileList, TrailerMustHoldTheExactMarker) {
  const std::string body = std::string() + "1" + std::string(4, '\0');
  struct Case {
    const char* marker;
    uint32_t length;
    bool accepted;
  };
  const Case cases[] = {
      {"This is a file list .", 21, true},
      {"This is a file list .", 20, false},
      {"This is a file list", 19, false},
      {"THIS IS A FILE LIST .", 21, false},
      {"this is a file list .", 21, false},
      {"This is a file list!.", 21, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker);
    RawPackage raw;
    // An empty top list, then the marker text and the length stored after it; both the text and
    // the length must match exactly, letter case included.
    raw.List(0, 0).Bytes(c.marker).U32(c.length);
    PackageEntryList entries;
    EXPECT_EQ(c.accepted ? kOk : kErrBadData, ReadList(raw.Get(), &entries));
  }
}

TEST(ReadFileList, NameLengthLimitIs259Bytes) {
  for (uint32_t length : {1u, 259u, 260u}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'n');
    RawPackage raw;
    raw.Bytes("data").Record(0, 4, kEntryFile, name).List(0, 1).Trailer();
    PackageEntryList entries;
    // 259 bytes is the most a name may take.
    const bool accepted = length < 260;
    EXPECT_EQ(accepted ? kOk : kErrBadData, ReadList(raw.Get(), &entries));
    if (accepted) {
      ASSERT_EQ(1u, entries.size());
      // A top-level path has no leading backslash, so its length is the name's length.
      EXPECT_EQ(length, PathOf(entries, 0).size());
    }
  }
}

TEST(ReadFileList, RefusesEveryUnsafeName) {
  const char* names[] = {"", ".", "..", "a\\b", "\\abs", "a/b", "../up", "C:x", "file:stream",
                         "tab\there", "nl\n", "del\x7f"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    for (bool nested : {false, true}) {
      RawPackage raw;
      raw.Bytes("data");
      if (nested) {
        raw.Record(0, 4, kEntryFile, name).List(0, 1);
        const uint32_t end = raw.Size();
        // The directory's region runs from byte 0 to the end of the inner list, covering the data,
        // the bad record and that list.
        raw.Record(0, end, kEntryDirectory, "PackageFiles").List(0, 1);
      } else {
        raw.Record(0, 4, kEntryFile, name).List(0, 1);
      }
      raw.Trailer();
      PackageEntryList entries;
      EXPECT_EQ(kErrBadData, ReadList(raw.Get(), &entries));
      // A refused package leaves the list as it was, here empty.
      EXPECT_TRUE(entries.empty());
    }
  }
}

TEST(ReadFileList, NamesInTheAnsiCodePageAreDecoded) {
  // Whichever of these the running ANSI code page can hold.
  const std::wstring candidates[] = {L"\u5b89\u88c5\u7a0b\u5e8f.txt", L"Caf\u00e9 menu.txt"};
  for (const std::wstring& wide : candidates) {
    const std::string ansi = ToAnsi(wide);
    // A name that cannot make the round trip is skipped; the first one that can is tested, and
    // that ends the test.
    if (ansi.empty()) continue;
    PackageEntryList entries;
    ASSERT_EQ(kOk, ReadList(Pack({Dir("PackageFiles", {File(ansi, "x")})}), &entries));
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(L"\\PackageFiles\\" + wide, PathOf(entries, 0));
    EXPECT_EQ(wide, NameOf(entries, 0));
    return;
  }
  FAIL() << "no candidate name converts in this ANSI code page";
}

// Packages whose records point where they must not; each is refused before
// anything outside the package is read (ASan watches the reads).
TEST(ReadFileList, RefusesRegionsOutsideTheirBounds) {
  struct Case {
    const char* what;
    RawPackage raw;
  };
  std::vector<Case> cases;
  {
    RawPackage raw;  // a file reaching past the package's end
    raw.Bytes("data").Record(0, 4000, kEntryFile, "f").List(0, 1).Trailer();
    cases.push_back({"past the end", raw});
  }
  {
    RawPackage raw;  // a huge offset that wraps around when the base is added
    // 0x20 + 0xFFFFFFF0 overflows 32 bits and would wrap to 0x10, inside the package.
    raw.Bytes("data").Record(0xFFFFFFF0u, 4, kEntryFile, "f").List(0x20, 1).Trailer();
    cases.push_back({"wrapping offset", raw});
  }
  {
    RawPackage raw;  // a file covering the list it is recorded in
    // 20 bytes from 0 run over "data", the file's own 14-byte record, and into the list after it.
    raw.Bytes("data").Record(0, 20, kEntryFile, "f").List(0, 1).Trailer();
    cases.push_back({"over its own list", raw});
  }
  {
    RawPackage raw;  // a nested file outside its directory's region
    raw.Bytes("outside");
    const uint32_t directoryBegin = raw.Size();
    // Offset 0 and size 7, with the inner base 0, cover "outside" at bytes 0 to 6, which lie
    // before the directory's region starting at byte 7.
    raw.Bytes("in").Record(0, 7, kEntryFile, "f").List(0, 1);
    const uint32_t directorySize = raw.Size() - directoryBegin;
    raw.Record(directoryBegin, directorySize, kEntryDirectory, "d").List(0, 1).Trailer();
    cases.push_back({"outside the parent", raw});
  }
  {
    RawPackage raw;  // a directory whose list claims more records than it holds
    // The list claims 5 records, but the region holds only one 14-byte record before it.
    raw.Record(0, 1, kEntryFile, "f").List(0, 5);
    const uint32_t size = raw.Size();
    raw.Record(0, size, kEntryDirectory, "d").List(0, 1).Trailer();
    cases.push_back({"list below its region", raw});
  }
  {
    RawPackage raw;  // a directory too small to hold a list
    // Three bytes cannot hold the 8-byte base and count of a list.
    raw.Bytes("abc").Record(0, 3, kEntryDirectory, "d").List(0, 1).Trailer();
    cases.push_back({"directory without a list", raw});
  }
  {
    RawPackage raw;  // a directory whose region is the whole top region
    raw.Bytes("x");
    // 1 data byte, 14 for the record of "d" (13 plus its one-letter name) and 8 for the top list:
    // the region ends where the trailer starts.
    const uint32_t size = raw.Size() + 13 + 1 + 8;
    raw.Record(0, size, kEntryDirectory, "d").List(0, 1).Trailer();
    cases.push_back({"containing itself", raw});
  }
  {
    RawPackage raw;  // two siblings sharing one directory region
    raw.Record(0, 0, kEntryFile, "f").List(0, 1);
    const uint32_t size = raw.Size();
    // Both directory records claim the same bytes.
    raw.Record(0, size, kEntryDirectory, "a").Record(0, size, kEntryDirectory, "b").List(0, 2).Trailer();
    cases.push_back({"overlapping siblings", raw});
  }
  {
    RawPackage raw;  // a count far larger than the package
    // The count would need far more bytes than the 8-byte list and the trailer hold.
    raw.List(0, 0xFFFFFFFFu).Trailer();
    cases.push_back({"huge count", raw});
  }
  {
    RawPackage raw;  // shorter than a trailer
    // 16 marker bytes and a length make 20 bytes, less than a full 25-byte trailer.
    raw.Bytes("is a file list .").U32(21);
    cases.push_back({"short package", raw});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PackageEntryList entries;
    EXPECT_EQ(kErrBadData, ReadList(c.raw.Get(), &entries));
  }
}

TEST(ReadFileList, DeepNestingEndsWithoutExhaustingTheStack) {
  Node node = File("leaf", "x");
  for (int depth = 0; depth < 5000; ++depth) {
    Node parent = Dir("d", {});
    parent.children.push_back(std::move(node));
    node = std::move(parent);
  }
  PackageEntryList entries;
  // 5000 levels are refused as bad data, while the 100 levels below read fine.
  EXPECT_EQ(kErrBadData, ReadList(Pack({node}), &entries));

  Node shallow = File("leaf", "x");
  for (int depth = 0; depth < 100; ++depth) shallow = Dir("d", {shallow});
  entries.clear();
  ASSERT_EQ(kOk, ReadList(Pack({shallow}), &entries));
  ASSERT_EQ(1u, entries.size());
  // 100 times "\d" is 200 characters, and "\leaf" makes 205.
  EXPECT_EQ(201u + 4u, PathOf(entries, 0).size());
}

TEST(ReadFileList, NothingAttachedFails) {
  CPackageReader reader;
  PackageEntryList entries;
  // No bytes attached, then a null pointer with a nonzero length: both count as an invalid
  // argument, not as bad data.
  EXPECT_EQ(kErrInvalidArg, reader.ReadFileList(&entries));
  reader.Attach(nullptr, 10);
  EXPECT_EQ(kErrInvalidArg, reader.ReadFileList(&entries));
}

}  // namespace
