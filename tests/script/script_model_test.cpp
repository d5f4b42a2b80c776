// The script model: value dictionaries in the user's language, FindElement
// and the node trees the run loop and the actions walk.
#include <gtest/gtest.h>

#include <string>

#include "script/setup_script.h"
#include "script_test_util.h"

using script_test::ConfigScript;
using script_test::LoadScript;
using script_test::Value;

namespace {

// Loads the body in the given language and runs Expand, without which no lookup succeeds. A
// failing Expand is recorded as a test failure, but the script is still returned.
std::unique_ptr<CSetupScript> Expanded(const std::string& body, LanguageCode language = LangEnUs) {
  std::unique_ptr<CSetupScript> script = LoadScript(ConfigScript(body), language);
  EXPECT_EQ(kOk, script->Expand());
  return script;
}

TEST(ScriptModelTest, LaterDefinitionsWinAndEmptyEntriesAreEmpty) {
  auto script = Expanded(
      "<SetupInfo><Version>1.0.0.1</Version><Empty/><Name>first</Name></SetupInfo>"
      "<Other><Name>ignored section</Name></Other>"
      "<CustomInfo><Name>second</Name><Empty>  </Empty></CustomInfo>");
  // Name is defined in SetupInfo and again in CustomInfo, which comes later in the document; the
  // later "second" replaces "first".
  EXPECT_EQ(L"second", Value(*script, "Name"));
  // Both the empty <Empty/> and the later <Empty> holding only blanks read back as the empty
  // string.
  EXPECT_EQ(L"", Value(*script, "Empty"));
  EXPECT_EQ(L"1.0.0.1", Value(*script, "Version"));
  // Keys match case-sensitively, so "name" does not find "Name".
  EXPECT_EQ(L"<missing>", Value(*script, "name"));
  // A failed GetString leaves its output as it was, so the preset "keep" survives.
  CDualString untouched(L"keep");
  EXPECT_EQ(kErrNotFound, script->GetString("Missing", &untouched));
  EXPECT_EQ(L"keep", untouched.WideString());
}

TEST(ScriptModelTest, LocalizedKeysTakeTheLanguageChildWithoutFallback) {
  const std::string body =
      "<CustomString>"
      "<IDS_ALL><zh_cn>cn</zh_cn><en_us>en</en_us><zh_tw>tw</zh_tw></IDS_ALL>"
      "<IDS_NO_EN><zh_cn>cn</zh_cn><zh_tw>tw</zh_tw></IDS_NO_EN>"
      "<IDS_CAPS><EN_US>caps</EN_US></IDS_CAPS>"
      "<IDS_TWICE><en_us>one</en_us><en_us>two</en_us></IDS_TWICE>"
      "</CustomString>"
      "<ActionDescString><File><en_us>Copy $[src]</en_us></File></ActionDescString>";
  // The dictionaries pick the child named for the script's language, and French and German read
  // en_us. A key lacking that child is missing rather than falling back to another language,
  // "EN_US" does not match "en_us", and of two en_us children the second wins.
  const struct {
    LanguageCode language;
    const char* key;
    const wchar_t* value;
  } cases[] = {
      {LangEnUs, "IDS_ALL", L"en"},       {LangZhCn, "IDS_ALL", L"cn"},
      {LangZhTw, "IDS_ALL", L"tw"},       {LangFrench, "IDS_ALL", L"en"},
      {LangGerman, "IDS_ALL", L"en"},     {LangEnUs, "IDS_NO_EN", L"<missing>"},
      {LangZhTw, "IDS_NO_EN", L"tw"},     {LangEnUs, "IDS_CAPS", L"<missing>"},
      {LangEnUs, "IDS_TWICE", L"two"},    {LangEnUs, "File", L"Copy $[src]"},
      {LangZhCn, "File", L"<missing>"},
  };
  // Each case loads a fresh script, because the language is fixed when the script is built.
  for (const auto& c : cases) {
    auto script = Expanded(body, c.language);
    EXPECT_EQ(c.value, Value(*script, c.key)) << c.key << " in language " << c.language;
  }
}

TEST(ScriptModelTest, NodeLocalizedTextUsesItsOwnLanguageMapping) {
  const std::string body =
      "<ActionDescString><File><zh_cn>cn</zh_cn><en_us>en</en_us><zh_tw>tw</zh_tw></File>"
      "<Plain>own text</Plain></ActionDescString>";
  const struct {
    LanguageCode language;
    const wchar_t* value;
  } cases[] = {
      {LangZhCn, L"cn"}, {LangEnUs, L"en"}, {LangZhTw, L"tw"},
      {LangFrench, L"cn"},           // the dictionaries read "en_us" here
      {LangGerman, L"unchanged"},    // no language element at all
      {LangKazakh, L"unchanged"},
      {static_cast<LanguageCode>(12), L"cn"},
  };
  for (const auto& c : cases) {
    auto script = Expanded(body, c.language);
    auto descriptions = script->FindElement("ActionDescString", nullptr);
    ASSERT_TRUE(descriptions);
    CDualString text(L"unchanged");
    // When no language child matches, GetLocalizedText still returns kOk and leaves the text as it
    // was, so the preset "unchanged" shows through. The table shows that this node mapping differs
    // from the dictionaries' for French, German and Kazakh.
    EXPECT_EQ(kOk, descriptions->FindChild("File")->GetLocalizedText(&text));
    EXPECT_EQ(c.value, text.WideString()) << "language " << c.language;
    // Plain has no language children, so its own text comes back in every language.
    EXPECT_EQ(kOk, descriptions->FindChild("Plain")->GetLocalizedText(&text));
    EXPECT_EQ(L"own text", text.WideString());
  }
}

TEST(ScriptModelTest, FindElementMatchesNameAndNameAttribute) {
  auto script = Expanded(
      "<Action><KillProcess/></Action>"
      "<Action name=\"Insall\"><File a=\"1\"/><DelFile/></Action>"
      "<Action name=\"Uninstall\"><DelDir/></Action>");
  auto uninstall = script->FindElement("Action", "Uninstall");
  ASSERT_TRUE(uninstall);
  ASSERT_EQ(1u, uninstall->GetCount());
  EXPECT_STREQ("DelDir", uninstall->First()->GetName());
  // A child's Parent is the same object that FindElement returned.
  EXPECT_EQ(uninstall.get(), uninstall->First()->Parent());

  // With a null value, the first Action in document order matches, even though it has no name
  // attribute.
  auto anyAction = script->FindElement("Action", nullptr);
  ASSERT_TRUE(anyAction);
  EXPECT_STREQ("KillProcess", anyAction->First()->GetName());
  // With a null name, only the name attribute is compared, so "Insall" picks the second Action,
  // which has two children.
  auto byValueOnly = script->FindElement(nullptr, "Insall");
  ASSERT_TRUE(byValueOnly);
  EXPECT_EQ(2u, byValueOnly->GetCount());
  // Attribute values are compared case-sensitively.
  EXPECT_FALSE(script->FindElement("Action", "uninstall"));
  EXPECT_FALSE(script->FindElement("Missing", nullptr));
}

TEST(ScriptModelTest, NodeIterationStopsAtTheEnd) {
  auto script = Expanded("<Action name=\"Insall\"><A/><B/></Action>");
  auto list = script->FindElement("Action", "Insall");
  ASSERT_TRUE(list);
  EXPECT_STREQ("A", list->First()->GetName());
  EXPECT_STREQ("B", list->Next()->GetName());
  // Once past the last child, Next keeps returning null rather than wrapping around.
  EXPECT_EQ(nullptr, list->Next());
  EXPECT_EQ(nullptr, list->Next());
  // First restarts the walk even after the end was reached.
  EXPECT_STREQ("A", list->First()->GetName());
  // A leaf has no children, so its First is null.
  EXPECT_EQ(nullptr, list->First()->First());
}

TEST(ScriptModelTest, NodeAttributesConvertAndParse) {
  auto script = Expanded(
      "<Action name=\"Insall\"><File src=\"  a b \" n=\"  -42x\" big=\"4294967295\" "
      "t1=\"TRUE\" t2=\"yes\" word=\"x1\" empty=\"\"/></Action>");
  auto list = script->FindElement("Action", "Insall");
  ASSERT_TRUE(list);
  CScriptNode* file = list->First();
  CDualString value(L"unchanged");
  EXPECT_EQ(kErrNoAttribute, file->GetAttribute("missing", &value));
  EXPECT_EQ(L"unchanged", value.WideString());
  ASSERT_EQ(kOk, file->GetAttribute("src", &value));
  // Blanks inside the attribute value are kept, not trimmed.
  EXPECT_EQ(L"  a b ", value.WideString());
  ASSERT_EQ(kOk, file->GetAttribute("empty", &value));
  EXPECT_TRUE(value.IsEmpty());
  // Leading blanks are skipped and parsing stops at the first non-digit, so "  -42x" gives -42.
  EXPECT_EQ(-42, file->GetAttributeInt("n", 7));
  // "4294967295" does not fit a signed int and reads as -1, not as the default 7.
  EXPECT_EQ(-1, file->GetAttributeInt("big", 7));
  // A value without leading digits, such as "x1", gives the default.
  EXPECT_EQ(7, file->GetAttributeInt("word", 7));
  EXPECT_EQ(7, file->GetAttributeInt("missing", 7));
  EXPECT_TRUE(file->GetAttributeBool("t1", false));
  // Only "TRUE" counts as true here: "yes" gives false even with a default of true.
  EXPECT_FALSE(file->GetAttributeBool("t2", true));
  EXPECT_TRUE(file->GetAttributeBool("missing", true));
  EXPECT_STREQ("x1", file->GetAttributeRaw("word", "d"));
  EXPECT_STREQ("d", file->GetAttributeRaw("missing", "d"));
}

TEST(ScriptModelTest, ConfigWithMoreThan128ChildrenIsNotSearched) {
  for (int children : {128, 129}) {
    std::string body = "<SetupInfo><Name>v</Name></SetupInfo>";
    // The loop adds children - 1 Actions; with SetupInfo, the Config root then holds exactly
    // `children` children, 128 or 129.
    for (int i = 1; i < children; ++i) body += "<Action name=\"Insall\"/>";
    auto script = Expanded(body);
    // At 129 children FindElement finds nothing, while the dictionary lookup below still returns
    // the SetupInfo value.
    EXPECT_EQ(children == 128, script->FindElement("Action", "Insall") != nullptr) << children;
    EXPECT_EQ(L"v", Value(*script, "Name"));
  }
}

TEST(ScriptModelTest, NothingIsFoundBeforeExpand) {
  auto script = LoadScript(ConfigScript(
      "<SetupInfo><Name>v</Name></SetupInfo><Action name=\"Insall\"/>"));
  // Before Expand, neither dictionary lookups nor FindElement find anything.
  EXPECT_EQ(L"<missing>", Value(*script, "Name"));
  EXPECT_FALSE(script->FindElement("Action", nullptr));
  ASSERT_EQ(kOk, script->Expand());
  EXPECT_EQ(L"v", Value(*script, "Name"));
  script->Reset();
  // Reset undoes the expansion, so the value is missing again.
  EXPECT_EQ(L"<missing>", Value(*script, "Name"));
  // Expanding again after Reset fails with kErrBadData.
  EXPECT_EQ(kErrBadData, script->Expand());
}

// The cases expect the following. Empty or malformed text is bad XML. A document without a
// declaration, or with a comment before it, is bad data. A root named "config" instead of "Config"
// gives kErrInvalidArg. A leading \xFF\xFE makes the text unparsable, while \xEF\xBB\xBF and
// \xFE\xFF are accepted.
TEST(ScriptModelTest, LoadFailuresTellWhatIsWrong) {
  const struct {
    std::string text;
    ResultCode result;
    ScriptProblem problem;
  } cases[] = {
      {"", kErrBadXml, ScriptProblemBadXml},
      {"<?xml version=\"1.0\"?><Config><a></Config>", kErrBadXml, ScriptProblemBadXml},
      {"<Config/>", kErrBadData, ScriptProblemNoDeclaration},
      {"<!-- x --><?xml version=\"1.0\"?><Config/>", kErrBadData, ScriptProblemNoDeclaration},
      {"<?xml version=\"1.0\"?><config/>", kErrInvalidArg, ScriptProblemNoConfig},
      {"\xFF\xFE<?xml version=\"1.0\"?><Config/>", kErrBadXml, ScriptProblemBadXml},
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?><Config/>", kOk, ScriptProblemNone},
      {"\xFE\xFF<?xml version=\"1.0\"?><Config/>", kOk, ScriptProblemNone},
  };
  for (const auto& c : cases) {
    CSetupScript script(LangEnUs);
    ScriptFailure failure;
    EXPECT_EQ(c.result, script.LoadText(c.text.data(), c.text.size(), &failure)) << c.text;
    EXPECT_EQ(c.problem, failure.problem) << c.text;
  }
  CSetupScript script(LangEnUs);
  ScriptFailure failure;
  // A file that cannot be opened gives kErrOpenFailed and the CannotOpen problem.
  EXPECT_EQ(kErrOpenFailed, script.Load("no/such/dir/SetupScript.xml", &failure));
  EXPECT_EQ(ScriptProblemCannotOpen, failure.problem);
}

}  // namespace
