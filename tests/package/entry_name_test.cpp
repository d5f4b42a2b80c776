// Names Windows would not give to a file of their own: device names and
// names that lose their last points or spaces. Extracted, such an entry's
// bytes go to a device, or two entries land in one file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/codepage.h"
#include "package/package_format.h"
#include "package/package_reader.h"
#include "package_test_support.h"

namespace {

using namespace package_test;

struct NameCase {
  std::wstring name;
  bool accepted;
};

// Windows takes the part before the first point, without trailing spaces,
// as the device, in any letter case.
const std::vector<NameCase>& NameCases() {
  static const std::vector<NameCase> cases = {
      {L"CON", false},          {L"con", false},           {L"Con", false},
      {L"PRN", false},          {L"prn.txt", false},       {L"AUX", false},
      {L"aux.h", false},        {L"NUL", false},           {L"nul.txt", false},
      {L"NuL.tar.gz", false},   {L"CON.txt.bak", false},   {L"nul .txt", false},
      {L"COM1", false},         {L"com5.log", false},      {L"COM9", false},
      {L"LPT1", false},         {L"lpt9", false},          {L"Lpt4.prn", false},
      {L"COM\u00b9", false},    {L"com\u00b2.txt", false}, {L"COM\u00b3", false},
      {L"LPT\u00b9", false},    {L"lpt\u00b2", false},     {L"LPT\u00b3.x", false},
      {L"CONIN$", false},       {L"conin$.txt", false},    {L"CONOUT$", false},
      {L"ConOut$.log", false},
      {L"name.", false},        {L"name ", false},         {L"name. ", false},
      {L"name .", false},       {L"dir...", false},        {L"   ", false},
      // Near misses Windows stores as ordinary files.
      {L"COM10", true},         {L"LPT10.txt", true},      {L"COM", true},
      {L"LPT", true},           {L"COMA", true},           {L"COM\u00bc", true},
      {L"CONSOLE", true},       {L"CONIN", true},          {L"CONOUT", true},
      {L"CON$", true},          {L"AUXILIARY.txt", true},  {L"nul_", true},
      {L"NUL-report.txt", true}, {L"a.nul", true},         {L"x.con.txt", true},
      {L"PRN1", true},          {L".hidden", true},        {L" leading", true},
      {L"a.b", true},           {L"a b.c", true},
  };
  return cases;
}

std::string Narrow(const std::wstring& wide) {
  std::string utf8;
  WideToMultiByte(kCodePageUtf8, wide.data(), wide.size(), &utf8);
  return utf8;
}

TEST(EntryName, WindowsDeviceNamesAndTrailingPointsOrSpaces) {
  for (const NameCase& c : NameCases()) {
    SCOPED_TRACE(Narrow(c.name));
    EXPECT_EQ(c.accepted, IsAcceptableEntryName(c.name));
  }
}

// Superscript digits exist in code page 1252, the Wine prefixes' ANSI code
// page; off Windows the test takes that code page for itself.
class AnsiCodePage1252 {
 public:
  AnsiCodePage1252() : previous_(AnsiCodePage()) { SetAnsiCodePage(kCodePageLatin1); }
  ~AnsiCodePage1252() { SetAnsiCodePage(previous_); }

 private:
  uint32_t previous_;
};

TEST(ReadFileList, RefusesDeviceNamesAsFilesAndAsDirectories) {
  const AnsiCodePage1252 codePage;
  int covered = 0;
  for (const NameCase& c : NameCases()) {
    const std::string ansi = ToAnsi(c.name);
    if (ansi.empty()) continue;  // cannot be stored in this code page
    ++covered;
    SCOPED_TRACE(Narrow(c.name));
    struct Shape {
      const char* what;
      std::vector<Node> top;
      std::wstring path;  // of the one entry when accepted
    };
    const Shape shapes[] = {
        {"file", {Dir("PackageFiles", {File(ansi, "x")})}, L"\\PackageFiles\\" + c.name},
        {"directory", {Dir("PackageFiles", {Dir(ansi, {File("f", "x")})})},
         L"\\PackageFiles\\" + c.name + L"\\f"},
        {"top file", {File(ansi, "x")}, c.name},
        {"top directory", {Dir(ansi, {})}, L"\\" + c.name + L"\\"},
    };
    for (const Shape& shape : shapes) {
      SCOPED_TRACE(shape.what);
      PackageEntryList entries;
      EXPECT_EQ(c.accepted ? kOk : kErrBadData, ReadList(Pack(shape.top), &entries));
      if (c.accepted) {
        ASSERT_EQ(1u, entries.size());
        EXPECT_EQ(shape.path, PathOf(entries, 0));
      } else {
        EXPECT_TRUE(entries.empty());
      }
    }
  }
  if (AnsiCodePage() == kCodePageLatin1) {
    EXPECT_EQ(static_cast<int>(NameCases().size()), covered) << "cases the code page cannot hold";
  }
}

}  // namespace
