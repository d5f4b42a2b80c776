// "$(name)" substitution: chains across passes, escaping of substituted
// values, the bounds on names, passes and the text's growth.
#include <gtest/gtest.h>

#include <string>

#include "script/macro_expansion.h"
#include "script/setup_script.h"
#include "script/xml_escape.h"
#include "script_test_util.h"

using script_test::ConfigScript;
using script_test::LoadScript;
using script_test::Value;

namespace {

std::string Escaped(const char* text) {
  std::unique_ptr<char[]> out;
  EXPECT_EQ(kOk, EscapeXmlText(text, &out));
  return out ? out.get() : "<none>";
}

TEST(EscapeXmlTextTest, ReplacesMarkupAndKeepsReferences) {
  // Only the five complete named references pass through unchanged. A bare "&", the incomplete
  // "&am", "&amp" without its semicolon, the numeric "&#65;" and a trailing "&" are all escaped.
  const struct {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"", ""},
      {"a\"b'c<d>e", "a&quot;b&apos;c&lt;d&gt;e"},
      {"&amp;&lt;&gt;&quot;&apos;", "&amp;&lt;&gt;&quot;&apos;"},
      {"& &am &amp &#65; R&D", "&amp; &amp;am &amp;amp &amp;#65; R&amp;D"},
      {"tail&", "tail&amp;"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.escaped, Escaped(c.text)) << c.text;
  // The output starts out holding a buffer, so the test shows that a null input resets it to null
  // rather than leaving it as it was.
  std::unique_ptr<char[]> out(new char[1]);
  EXPECT_EQ(kOk, EscapeXmlText(nullptr, &out));
  EXPECT_EQ(nullptr, out);
  // Each "<" becomes four bytes: 300 characters in, 1,200 out.
  const std::string lessThans(300, '<');
  std::string expected;
  for (int i = 0; i < 300; ++i) expected += "&lt;";
  EXPECT_EQ(expected, Escaped(lessThans.c_str()));
}

TEST(ExpandTest, ChainedValuesResolveAcrossPasses) {
  // The values are declared in the reverse of their dependency order: InstallDir needs Base, which
  // needs Root.
  auto script = LoadScript(ConfigScript(
      "<SetupInfo><InstallDir>$(Base)\\App</InstallDir><Base>$(Root)\\Maker</Base>"
      "<Root>C:\\Program Files (x86)</Root><Plain>no refs</Plain></SetupInfo>"
      "<Action name=\"Insall\"><File dest=\"$(InstallDir)\\bin\"/></Action>"));
  ASSERT_EQ(kOk, script->Expand());
  EXPECT_EQ(L"C:\\Program Files (x86)\\Maker\\App", Value(*script, "InstallDir"));
  EXPECT_EQ(L"no refs", Value(*script, "Plain"));
  auto list = script->FindElement("Action", "Insall");
  ASSERT_TRUE(list);
  // Attributes in action lists are expanded too, from the fully resolved InstallDir.
  EXPECT_STREQ("C:\\Program Files (x86)\\Maker\\App\\bin",
               list->First()->GetAttributeRaw("dest", ""));
}

TEST(ExpandTest, SubstitutedValuesAreEscaped) {
  std::string manyLessThans;
  for (int i = 0; i < 300; ++i) manyLessThans += "&lt;";
  // Quote is substituted into both a double-quoted and a single-quoted attribute; escaping its
  // quotes keeps either attribute from ending early.
  auto script = LoadScript(ConfigScript(
      "<SetupInfo><Quote>say \"hi\" &amp; 'bye'</Quote><Amp>R&amp;amp;D</Amp>"
      "<Many>" + manyLessThans + "</Many><UsesMany>$(Many)</UsesMany></SetupInfo>"
      "<Action name=\"Insall\"><Run cmd=\"$(Quote)\" text='$(Quote)'>$(Amp)</Run></Action>"));
  ASSERT_EQ(kOk, script->Expand());
  auto list = script->FindElement("Action", "Insall");
  ASSERT_TRUE(list);
  CScriptNode* run = list->First();
  EXPECT_STREQ("say \"hi\" & 'bye'", run->GetAttributeRaw("cmd", ""));
  EXPECT_STREQ("say \"hi\" & 'bye'", run->GetAttributeRaw("text", ""));
  // The value's own "&amp;" stays one reference: "R&amp;D" in, "R&D" out.
  CDualString text;
  run->GetLocalizedText(&text);
  EXPECT_EQ(L"R&amp;D", Value(*script, "Amp"));
  EXPECT_EQ(L"R&D", text.WideString());
  // Three hundred "<" substitute back as the 1,200 bytes of "&lt;" they took in the script, so
  // this growth is accepted.
  EXPECT_EQ(std::wstring(300, L'<'), Value(*script, "UsesMany"));
}

TEST(ExpandTest, WithoutReferencesTheValuesStayTheSame) {
  // The spaces in "$ ( ... ) $" keep it from being a reference, and A comes back with its "&lt;"
  // decoded.
  auto script = LoadScript(ConfigScript(
      "<SetupInfo><A>x &lt; y</A><B>$ ( not a ref ) $</B></SetupInfo>"));
  ASSERT_EQ(kOk, script->Expand());
  EXPECT_EQ(L"x < y", Value(*script, "A"));
  EXPECT_EQ(L"$ ( not a ref ) $", Value(*script, "B"));
}

TEST(ExpandTest, FailuresNameWhatWentWrong) {
  // 128 characters is one past the longest name accepted, and the failure's subject is the first
  // 127 of them.
  const std::string longName(128, 'n');
  const std::string longestName(127, 'n');
  // Forty "<" escape back to the 160 bytes they take in the script, ten
  // times over: more than twice the script's length.
  std::string manyLessThans, tenReferences;
  for (int i = 0; i < 40; ++i) manyLessThans += "&lt;";
  for (int i = 0; i < 10; ++i) tenReferences += "$(A)";
  // In order, the cases show the following. A reference inside a comment still counts. An unclosed
  // "$(" reports the rest of the text, which shows ConfigScript closing with "</Config>\n". A
  // nested reference takes its name up to the first ")", giving "x$(B". An empty name is
  // undefined. A referring to itself names A as the subject. A three-key cycle is checked only for
  // its problem. Text before a self-reference ends on the growth bound instead.
  const struct {
    std::string body;
    // The last three cases succeed: a substituted "<" is escaped again, a macro can name an
    // element, and a value can land in text between elements.
    ResultCode result;
    ScriptProblem problem;
    std::string subject;
  } cases[] = {
      {"<!-- $(NotDefined) -->", kErrBadData, ScriptProblemUndefinedMacro, "NotDefined"},
      {"<SetupInfo><A>$(a</A></SetupInfo>", kErrBadData, ScriptProblemUnclosedReference,
       "a</A></SetupInfo></Config>\n"},
      {"<SetupInfo><A>$(x$(B))</A><B>b</B></SetupInfo>", kErrBadData,
       ScriptProblemUndefinedMacro, "x$(B"},
      {"<SetupInfo><A>$(" + longName + ")</A><" + longName + ">v</" + longName +
           "></SetupInfo>",
       kErrBadData, ScriptProblemNameTooLong, longName.substr(0, 127)},
      {"<SetupInfo><A>$(" + longestName + ")</A><" + longestName + ">v</" + longestName +
           "></SetupInfo>",
       kOk, ScriptProblemNone, ""},
      {"<SetupInfo><A>$()</A></SetupInfo>", kErrBadData, ScriptProblemUndefinedMacro, ""},
      {"<SetupInfo><A>$(A)</A><Use>$(A)</Use></SetupInfo>", kErrBadData,
       ScriptProblemSelfReference, "A"},
      {"<SetupInfo><A>$(B)</A><B>$(C)</B><C>$(A)</C></SetupInfo>", kErrBadData,
       ScriptProblemSelfReference, ""},
      {"<SetupInfo><A>xxxxxxxxxxxxxxxxxxxx$(A)</A></SetupInfo>", kErrBufferTooSmall, ScriptProblemTextTooLong, ""},
      {"<SetupInfo><A>" + manyLessThans + "</A><B>" + tenReferences + "</B></SetupInfo>",
       kErrBufferTooSmall, ScriptProblemTextTooLong, ""},
      {"<SetupInfo><A>&lt;Broken</A><B>$(A)</B></SetupInfo>", kOk, ScriptProblemNone, ""},
      {"<SetupInfo><Tag>x</Tag></SetupInfo><$(Tag)/>", kOk, ScriptProblemNone, ""},
      {"<SetupInfo><Lt>&lt;</Lt></SetupInfo><A/>$(Lt)", kOk, ScriptProblemNone, ""},
  };
  for (const auto& c : cases) {
    auto script = LoadScript(ConfigScript(c.body));
    ScriptFailure failure;
    EXPECT_EQ(c.result, script->Expand(&failure)) << c.body;
    EXPECT_EQ(c.problem, failure.problem) << c.body;
    // An empty subject means the case does not check it.
    if (!c.subject.empty()) {
      EXPECT_EQ(c.subject, failure.subject) << c.body;
    }
    // After a failed Expand the model gives up everything: no element is found, and even the
    // loaded value of A reads as missing.
    if (c.result != kOk) {
      EXPECT_FALSE(script->FindElement(nullptr, nullptr)) << c.body;
      EXPECT_EQ(L"<missing>", Value(*script, "A")) << c.body;
    }
  }
}

TEST(ExpandTest, ReferencesWorkAnywhereInTheText) {
  // References resolve alike in the XML declaration's encoding, in an element name and inside a
  // comment.
  auto script = LoadScript(
      "<?xml version=\"1.0\" encoding=\"$(Enc)\"?><Config><SetupInfo><Enc>utf-8</Enc>"
      "<Tag>Renamed</Tag></SetupInfo><$(Tag) name=\"x\"/><!-- $(Tag) --></Config>");
  ASSERT_EQ(kOk, script->Expand());
  EXPECT_TRUE(script->FindElement("Renamed", "x"));
  // Here the renamed tag is never closed, so the expanded text is not well-formed and the failure
  // carries a position in it.
  auto broken = LoadScript(ConfigScript(
      "<SetupInfo><Tag>x</Tag></SetupInfo>\n<$(Tag)>"));
  ScriptFailure failure;
  EXPECT_EQ(kErrBadXml, broken->Expand(&failure));
  EXPECT_EQ(ScriptProblemExpandedBadXml, failure.problem);
  EXPECT_GT(failure.xml.row, 0);
}

TEST(ExpandTest, BuiltInMacrosLoseToTheScript) {
  auto script = LoadScript(ConfigScript(
      "<SetupInfo><pf>D:\\Mine</pf><Dir>$(pf)|$(win)</Dir></SetupInfo>"));
  // The script defines pf itself, so its own value wins. The built-in win is used because the
  // script has no key of that name, and it is readable before Expand.
  ASSERT_EQ(kOk, script->SetMacro("pf", "C:\\Program Files"));
  ASSERT_EQ(kOk, script->SetMacro("win", "C:\\windows"));
  EXPECT_EQ(L"C:\\windows", Value(*script, "win"));
  ASSERT_EQ(kOk, script->Expand());
  EXPECT_EQ(L"D:\\Mine|C:\\windows", Value(*script, "Dir"));
  EXPECT_EQ(L"D:\\Mine", Value(*script, "pf"));
}

TEST(ExpandTest, DeepButFiniteChainsExpand) {
  std::string body = "<SetupInfo><V0>end</V0>";
  // The chain from V<depth> down to V0 stays two below kMaxExpansionPasses, so it must resolve in
  // full.
  const int depth = kMaxExpansionPasses - 2;
  for (int i = 1; i <= depth; ++i) {
    body += "<V" + std::to_string(i) + ">$(V" + std::to_string(i - 1) + ")</V" +
            std::to_string(i) + ">";
  }
  body += "</SetupInfo>";
  auto script = LoadScript(ConfigScript(body));
  ASSERT_EQ(kOk, script->Expand());
  EXPECT_EQ(L"end", Value(*script, ("V" + std::to_string(depth)).c_str()));
}

}  // namespace
