// One small fixture script per encoding: each loads from its file and its
// texts convert with the code page of its declaration.
#include <gtest/gtest.h>

#include "script/path_macros.h"
#include "script/setup_script.h"
#include "script_test_util.h"

using script_test::DataPath;
using script_test::Value;

namespace {

TEST(EncodingTest, FixturesLoadAndConvert) {
  const struct {
    const char* file;
    XmlEncoding encoding;
  } cases[] = {
      {"utf8.xml", XmlEncodingUtf8},       {"utf8_bom.xml", XmlEncodingUtf8},
      {"gbk.xml", XmlEncodingGbk},         {"gb2312.xml", XmlEncodingGb2312},
      {"gb18030.xml", XmlEncodingGb18030},
  };
  for (const auto& c : cases) {
    CSetupScript script(LangZhCn);
    ASSERT_EQ(kOk, script.Load(DataPath(c.file).c_str())) << c.file;
    EXPECT_EQ(c.encoding, script.Encoding()) << c.file;
    CStandardFolders folders(false);
    ASSERT_TRUE(script.DefinePathMacros("C:\\Temp\\Root\\", &folders));
    ASSERT_EQ(kOk, script.Expand()) << c.file;
    EXPECT_EQ(L"中文产品", Value(script, "ProductName")) << c.file;
    EXPECT_EQ(L"安装", Value(script, "IDS_TITLE")) << c.file;
    EXPECT_EQ(L"C:\\Program Files\\中文", Value(script, "InstallDir")) << c.file;
    auto list = script.FindElement("Action", "Insall");
    ASSERT_TRUE(list);
    CDualString source;
    ASSERT_EQ(kOk, list->First()->GetAttribute("src", &source));
    EXPECT_EQ(L"C:\\Temp\\Root\\中文.dll", source.WideString()) << c.file;
  }
}

// Without a declared encoding the texts are read in the ANSI code page,
// whatever that is on the machine (936 natively, the prefix's under Wine).
TEST(EncodingTest, NoDeclaredEncodingUsesTheAnsiCodePage) {
  CSetupScript script(LangZhCn);
  ASSERT_EQ(kOk, script.Load(DataPath("no_encoding.xml").c_str()));
  EXPECT_EQ(XmlEncodingOther, script.Encoding());
  CStandardFolders folders(false);
  ASSERT_TRUE(script.DefinePathMacros("C:\\Temp\\", &folders));
  ASSERT_EQ(kOk, script.Expand());
  const CDualString gbkBytes("\xD6\xD0\xCE\xC4\xB2\xFA\xC6\xB7", kCodePageAnsi);
  EXPECT_EQ(gbkBytes.WideString(), Value(script, "ProductName"));
  EXPECT_FALSE(gbkBytes.IsEmpty());
}

}  // namespace
