/*
 * Checks the setup log's text forms: the time prefix FormatLogLine puts on each line, the
 * hex-and-meaning form DescribeResultCode gives a result code, and the names RunModeName gives
 * each run mode. It also checks that CSetupLog writes nothing until a sink is attached, and that
 * product values then come out in UTF-8.
 */
#include "engine/setup_log.h"

#include <gtest/gtest.h>

#include "base/dual_string.h"
#include "recording_log.h"

namespace {

// Every field is a single digit, so the expected lines show the zero padding: month 1 becomes 01
// and milliseconds 6 becomes 006.
TEST(SetupLog, EachLineStartsWithItsTime) {
  LogTime time;
  time.year = 2026;
  time.month = 1;
  time.day = 2;
  time.hour = 3;
  time.minute = 4;
  time.second = 5;
  time.milliseconds = 6;
  struct Case {
    const char* text;
    const char* line;
  } cases[] = {
      {"Setup 1.0.0.0 started", "2026-01-02 03:04:05.006 Setup 1.0.0.0 started"},
      {"", "2026-01-02 03:04:05.006 "},
      // A text that quotes a line end stays one line.
      {"two\r\nlines\n", "2026-01-02 03:04:05.006 two  lines "},
  };
  // Each carriage return and line feed becomes a space, so "two\r\nlines\n" ends as "two  lines "
  // with two spaces in the middle.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.line, FormatLogLine(time, c.text));
  }
}

// Each code is shown as 0x and eight upper-case hex digits, then its meaning. The cases cover
// engine codes, a Windows error, a COM result and a code with no known meaning.
TEST(SetupLog, ResultCodesWithTheirMeaning) {
  struct Case {
    ResultCode code;
    const char* text;
  } cases[] = {
      {kOk, "0x00000000 success"},
      {kErrNotFound, "0xE0600008 item not found"},
      {kErrStoppedByCallback, "0xE0603007 stopped by the progress callback"},
      {kErrGeneral, "0xE0FFFFFF general failure"},
      {kWinErrFileNotFound, "0x00000002 Windows error"},
      {0x80070005u, "0x80070005 COM result"},
      {0x12345678u, "0x12345678 unknown code"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.text, DescribeResultCode(c.code));
  }
}

TEST(SetupLog, WithoutASinkNothingIsWritten) {
  CSetupLog log;
  EXPECT_FALSE(log.IsOpen());
  log.Write("nobody reads %s", "this");
  // With no sink the log keeps no clock either, so Milliseconds stays 0.
  EXPECT_EQ(0u, log.Milliseconds());
  std::vector<std::string> lines;
  // Attaching the recording sink opens the log. Only writes after this point reach lines, so the
  // earlier Write leaves no trace.
  log_test::Record(&log, &lines);
  EXPECT_TRUE(log.IsOpen());
  log.Write("%s %u", "\xe4\xb8\xad", 7u);
  EXPECT_EQ(std::vector<std::string>{"2026-12-13 07:05:09.042 \xe4\xb8\xad 7"}, lines);
}

TEST(SetupLog, TheProductValuesInUtf8) {
  CSetupContext context;
  context.extractionRoot.Assign(L"C:\\T\\BrannicV2Package_0000002A\\");
  context.productCode.Assign("{P}", kCodePageUtf8);
  // Narrow text in another code page still reaches the log as UTF-8.
  context.productName.Assign(L"\u4e2d\u6587 Product");
  (void)context.productName.SetNarrowCodePage(936);
  context.publisher.Assign(L"Team");
  context.version = VersionParts{3, 1, 4, 1};
  context.installDir.Assign(L"C:\\Program Files\\P");
  CSetupLog log;
  std::vector<std::string> lines;
  log_test::Record(&log, &lines);
  // One labelled line per context value, in this order, with the version parts joined by dots.
  log.WriteProduct(context);
  EXPECT_EQ((std::vector<std::string>{
                "Extraction directory: C:\\T\\BrannicV2Package_0000002A\\", "ProductCode: {P}",
                "ProductName: \xe4\xb8\xad\xe6\x96\x87 Product", "Publisher: Team",
                "Version: 3.1.4.1", "InstallDir: C:\\Program Files\\P"}),
            log_test::Texts(lines));
}

TEST(SetupLog, RunModeNames) {
  struct Case {
    SetupMode mode;
    const char* name;
  } cases[] = {{ModeInstall, "install"},
               {ModeRepair, "repair"},
               {ModeUpgrade, "upgrade"},
               {ModeUninstallLauncher, "uninstall launcher"},
               {ModeUninstall, "uninstall"},
               {ModeUnset, "unset"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(c.name, RunModeName(c.mode));
  }
}

}  // namespace
