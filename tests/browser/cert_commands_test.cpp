/*
 * Checks three helpers used when the certificate setup drives certutil: which package entries
 * count as the root certificate, whether wide text has a form in the ANSI code page, and the exact
 * certutil command lines written into a NarrowCommandLineBuffer. The command tests reuse one
 * buffer for several calls and compare the whole text each time, so each Format call is expected
 * to replace the buffer's contents, not add to them. The last test pins down how a line that does
 * not fit is cut and reported.
 */
#include "browser/cert_commands.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CertCommands, TheRootCertificateIsFoundByPathAndName) {
  const struct {
    const wchar_t* fullPath;
    const wchar_t* name;
    bool qualifies;
  } cases[] = {
      {L"C:\\Pkg\\PackageFiles\\CertToReg\\VoWssRoot.cer", L"VoWssRoot.cer", true},
      {L"C:\\Pkg\\CertToReg\\MyROOT.cer", L"MyROOT.cer", true},
      {L"C:\\Pkg\\CertToReg\\My Root.cer", L"My Root.cer", true},
      {L"C:\\Pkg\\CertToReg\\root.CER", L"root.CER", false},  // ".cer" keeps its letter case
      {L"C:\\Pkg\\CertToReg\\intermediate.cer", L"intermediate.cer", false},
      {L"C:\\Pkg\\CertToReg\\root.cer.bak", L"root.cer.bak", true},  // anywhere in the path
      {L"C:\\Pkg\\my.cer\\RootList.txt", L"RootList.txt", true},     // the directory counts too
      {L"C:\\Root\\CertToReg\\user.cer", L"user.cer", false},        // the name must say root
      {L"C:\\Pkg\\CertToReg\\certutil.exe", L"certutil.exe", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.fullPath)));
    EXPECT_EQ(c.qualifies, IsRootCertificateEntry(c.fullPath, c.name));
  }
  // A null full path is refused rather than read.
  EXPECT_FALSE(IsRootCertificateEntry(nullptr, L"root.cer"));
}

TEST(CertCommands, TextWithoutAFormInTheAnsiCodePageIsTold) {
  EXPECT_TRUE(HasAnsiForm(L""));
  EXPECT_TRUE(HasAnsiForm(L"C:\\Users\\u\\Profiles\\abc.default"));
  // The Thai letter is in neither code page, so the expectation holds whichever of the two is the
  // ANSI code page.
  EXPECT_FALSE(HasAnsiForm(L"C:\\Profiles\\\x0E01.default"));  // Thai: neither in 936 nor in 1252
}

// Both database forms are covered: a bare path and one with the "sql:" prefix, which goes inside
// the quotes right before the profile path.
TEST(CertCommands, EachDatabaseGetsItsThreeCommands) {
  const char kProfile[] = "C:\\Users\\u\\AppData\\Roaming\\Mozilla\\Firefox\\Profiles\\p.default";
  const struct {
    const char* prefix;
    std::string remove, add, list;
  } cases[] = {
      {"", "certutil.exe -D -n \"VOWSSROOT\" -d \"" + std::string(kProfile) + "\"",
       "certutil.exe -A -n \"VOWSSROOT\" -t \"CT,C,C\" -i \"VoWssRoot.cer\" .\\VoWssRoot.cer -d \"" +
           std::string(kProfile) + "\"",
       "certutil.exe -L -d \"" + std::string(kProfile) + "\""},
      {"sql:", "certutil.exe -D -n \"VOWSSROOT\" -d \"sql:" + std::string(kProfile) + "\"",
       "certutil.exe -A -n \"VOWSSROOT\" -t \"CT,C,C\" -i \"VoWssRoot.cer\" .\\VoWssRoot.cer -d "
       "\"sql:" + std::string(kProfile) + "\"",
       "certutil.exe -L -d \"sql:" + std::string(kProfile) + "\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    // One buffer serves all three commands, so each expectation also shows that the previous
    // command's text is gone.
    NarrowCommandLineBuffer command;
    ASSERT_EQ(kOk, FormatDeleteCommand(c.prefix, kProfile, &command));
    EXPECT_EQ(c.remove, command.Get());
    // The certificate file appears twice in the expected add command: quoted after -i and again as
    // ".\VoWssRoot.cer".
    ASSERT_EQ(kOk, FormatAddCommand("VoWssRoot.cer", c.prefix, kProfile, &command));
    EXPECT_EQ(c.add, command.Get());
    ASSERT_EQ(kOk, FormatListCommand(c.prefix, kProfile, &command));
    EXPECT_EQ(c.list, command.Get());
  }
}

TEST(CertCommands, NoProfileGivesAnEmptyDatabaseArgument) {
  NarrowCommandLineBuffer command;
  // An empty prefix and an empty profile still give a -d argument, as two quotes with nothing
  // between.
  ASSERT_EQ(kOk, FormatListCommand("", "", &command));
  EXPECT_STREQ("certutil.exe -L -d \"\"", command.Get());
}

TEST(CertCommands, ALineTooLongIsCutAtTheBuffersEnd) {
  // The test relies on 3000 characters being more than the command buffer holds.
  const std::string profile(3000, 'p');
  NarrowCommandLineBuffer command;
  EXPECT_EQ(kErrBufferTooSmall, FormatListCommand("sql:", profile.c_str(), &command));
  // On overflow the buffer is filled to one byte short of its size, leaving room for the
  // terminator, and keeps the start of the command.
  EXPECT_EQ(kCommandLineBytes - 1, command.Length());
  EXPECT_EQ(0u, std::string(command.Get()).find("certutil.exe -L -d \"sql:ppp"));
}

}  // namespace
