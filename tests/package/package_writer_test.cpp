/*
 * Checks the package writer against the format. It covers EncodeEntryName's name rules, the exact
 * bytes Pack produces compared with a layout assembled by RawPackage, and the writer's refusal of
 * calls made out of order.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/codepage.h"
#include "package/package_writer.h"
#include "package_test_support.h"

namespace {

using namespace package_test;

TEST(EncodeEntryName, ChecksEveryRuleOfTheFormat) {
  struct Case {
    std::wstring name;
    uint32_t codePage;
    EntryNameCheck expected;
    size_t bytes;
  };
  // The limit is in encoded bytes. 130 CJK characters take 2 bytes each in GBK, 260 in all, and
  // are too long, while 129 of them plus one letter make 259 and pass.
  const Case cases[] = {
      {L"SetupScript.xml", kCodePageGbk, EntryNameCheck::kAccepted, 15},
      {L"\u5b89\u88c5.txt", kCodePageGbk, EntryNameCheck::kAccepted, 8},
      {L"Caf\u00e9", kCodePageLatin1, EntryNameCheck::kAccepted, 4},
      {L"\u5b89\u88c5", kCodePageLatin1, EntryNameCheck::kNotInCodePage, 0},
      {std::wstring(259, L'n'), kCodePageGbk, EntryNameCheck::kAccepted, 259},
      {std::wstring(260, L'n'), kCodePageGbk, EntryNameCheck::kTooLong, 260},
      {std::wstring(130, L'\u5b89'), kCodePageGbk, EntryNameCheck::kTooLong, 260},
      {std::wstring(129, L'\u5b89') + L"n", kCodePageGbk, EntryNameCheck::kAccepted, 259},
      {L"", kCodePageGbk, EntryNameCheck::kNotAllowed, 0},
      {L"..", kCodePageGbk, EntryNameCheck::kNotAllowed, 0},
      {L"a:b", kCodePageGbk, EntryNameCheck::kNotAllowed, 0},
      {L"a\\b", kCodePageGbk, EntryNameCheck::kNotAllowed, 0},
      {L"a:b.", kCodePageGbk, EntryNameCheck::kNotAllowed, 0},
      {L"nul.txt", kCodePageGbk, EntryNameCheck::kNotOnWindows, 0},
      {L"CONOUT$", kCodePageGbk, EntryNameCheck::kNotOnWindows, 0},
      {L"COM\u00b9", kCodePageLatin1, EntryNameCheck::kNotOnWindows, 0},
      {L"name.", kCodePageGbk, EntryNameCheck::kNotOnWindows, 0},
      {L"name ", kCodePageGbk, EntryNameCheck::kNotOnWindows, 0},
      {L"COM10", kCodePageGbk, EntryNameCheck::kAccepted, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.size());
    std::string ansi;
    EXPECT_EQ(c.expected, EncodeEntryName(c.name, c.codePage, &ansi));
    // Byte counts are checked only where an encoding was produced.
    if (c.expected == EntryNameCheck::kAccepted || c.expected == EntryNameCheck::kTooLong) {
      EXPECT_EQ(c.bytes, ansi.size());
    }
  }
}

TEST(PackageWriter, WritesTheLayoutByteForByte) {
  // One directory "D" holding the file "f" ("xy"), at the top.
  const std::vector<uint8_t> package = Pack({Dir("D", {File("f", "xy")})});
  // The expected order is the file's data, its record and the directory's list, then the
  // directory's record, the top list and the trailer.
  RawPackage expected;
  expected.Bytes("xy").Record(0, 2, kEntryFile, "f").List(0, 1);
  // The directory's region is everything before its own record: 2 data bytes, a 14-byte record and
  // an 8-byte list, 24 bytes in all.
  const uint32_t directorySize = expected.Size();
  expected.Record(0, directorySize, kEntryDirectory, "D").List(0, 1).Trailer();
  EXPECT_EQ(expected.Get(), package);
}

TEST(PackageWriter, StoresEachDirectorysOwnBase) {
  const std::vector<uint8_t> package = Pack({File("a", "12345"), Dir("D", {File("f", "xy")})});
  RawPackage expected;
  // D's list stores base 5, where its region starts after "12345", so f's offset 0 means absolute
  // byte 5.
  expected.Bytes("12345").Bytes("xy").Record(0, 2, kEntryFile, "f").List(5, 1);
  // The top list has base 0, so D's record gives offset 5 and a size that leaves out a's 5 bytes.
  const uint32_t directorySize = expected.Size() - 5;
  expected.Record(0, 5, kEntryFile, "a").Record(5, directorySize, kEntryDirectory, "D").List(0, 2).Trailer();
  EXPECT_EQ(expected.Get(), package);
}

TEST(PackageWriter, RefusesCallsOutOfOrderAndBadNames) {
  MemoryPackageSink sink;
  CPackageWriter writer(&sink);
  EXPECT_FALSE(writer.CloseDirectory());           // nothing open
  EXPECT_FALSE(writer.WriteFileBytes("x", 1));     // no file open
  EXPECT_FALSE(writer.OpenFile(std::string(260, 'n')));
  EXPECT_FALSE(writer.OpenDirectory(""));
  ASSERT_TRUE(writer.OpenFile("f"));
  EXPECT_FALSE(writer.OpenDirectory("d"));         // a file is open
  // Finish fails while a file is still open.
  EXPECT_FALSE(writer.Finish());
}

}  // namespace
