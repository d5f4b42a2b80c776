/*
 * Tests CAction's shared machinery and CActionFactory through a probe kind that counts its
 * attribute reads and executions and keeps the values it read. ActionScript supplies the action
 * elements and the description document. Each test wraps an element in a probe and checks how
 * ReadAttributes, Describe and Execute order their work, how the attribute helpers treat missing
 * or odd values, how placeholders are replaced, and how the factory matches names and enforces its
 * limits.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "action_script.h"
#include "actions/action.h"
#include "actions/action_factory.h"
#include "script/script_node.h"

namespace {

using action_test::ActionScript;

// A kind of the tests' own that shows what the framework hands it.
class CProbeAction : public CAction {
 public:
  explicit CProbeAction(CScriptNode* node) : CAction(node) {}
  static CAction* Create(CScriptNode* node) { return new CProbeAction(node); }
  const char* KindName() const override { return "Probe"; }

  int reads = 0;
  int executions = 0;
  // optional starts as "unchanged" so that a test can see ReadOptionalText leave it alone when the
  // attribute is absent.
  CDualString required, optional{L"unchanged"};
  bool flag = false;
  int32_t number = 0;

 protected:
  // Returns at the first failing required read, so the fields after it keep their earlier values.
  // The cases in AttributeConventions show that ReadBool and ReadInt fall back on their second
  // arguments.
  ResultCode ReadKindAttributes() override {
    ++reads;
    const ResultCode result = ReadRequiredText("Required", &required);
    if (result != kOk) return result;
    ReadOptionalText("Optional", &optional);
    flag = ReadBool("Flag", true);
    number = ReadInt("Number", -7);
    return kOk;
  }
  void CompleteDescription(CDualString* text) const override {
    ReplacePlaceholders(text, {{L"$[req]", required.Wide()}, {L"$[opt]", optional.Wide()}});
    text->Append(L" +added");
  }
  ResultCode ExecuteKind() override {
    ++executions;
    // An arbitrary result that Execute must pass through unchanged.
    return 1234;
  }
};

// Only the Probe template is given. Its en_us text holds $[req] twice, so a test can see that
// every occurrence is replaced.
const char kDescriptions[] =
    "<Probe><en_us>probe $[req] and $[req] with $[opt]</en_us><zh_cn>zh</zh_cn></Probe>";

// Builds the probe directly rather than through the factory, so the tests can reach its public
// counters and fields.
std::unique_ptr<CProbeAction> ProbeFor(CScriptNode* node) {
  return std::unique_ptr<CProbeAction>(new CProbeAction(node));
}

TEST(ActionFramework, AttributeConventions) {
  ActionScript script(
      "<Probe Required=\"r\" Optional=\"o\" Flag=\"TrUe\" Number=\"-42\"/>"
      "<Probe Required=\"r\" Flag=\"yes\" Number=\"x12\"/>"
      "<Probe Required=\"r\"/>",
      kDescriptions);
  ASSERT_TRUE(script.IsLoaded());
  struct {
    const wchar_t* optional;
    bool flag;
    int32_t number;
  } const expected[] = {{L"o", true, -42}, {L"unchanged", false, -7}, {L"unchanged", true, -7}};
  for (uint32_t i = 0; i < 3; ++i) {
    auto action = ProbeFor(script.Action(i));
    ASSERT_EQ(kOk, action->ReadAttributes(0)) << i;
    EXPECT_EQ(std::wstring(L"r"), action->required.Wide());
    EXPECT_EQ(std::wstring(expected[i].optional), action->optional.Wide()) << i;
    EXPECT_EQ(expected[i].flag, action->flag) << i;
    EXPECT_EQ(expected[i].number, action->number) << i;
  }
}

TEST(ActionFramework, RequiredTextMissingOrEmpty) {
  ActionScript script("<Probe/><Probe Required=\"\"/><Probe required=\"r\"/>", kDescriptions);
  ASSERT_TRUE(script.IsLoaded());
  // An absent attribute gives kErrNoAttribute and an empty one gives kErrInvalidArg. Names match
  // case-sensitively, so "required" counts as absent.
  const ResultCode expected[] = {kErrNoAttribute, kErrInvalidArg, kErrNoAttribute};
  for (uint32_t i = 0; i < 3; ++i) {
    auto action = ProbeFor(script.Action(i));
    EXPECT_EQ(expected[i], action->ReadAttributes(0)) << i;
    EXPECT_FALSE(action->AttributesValid());
  }
}

TEST(ActionFramework, AttributesAreReadOnceUnlessForced) {
  ActionScript script("<Probe Required=\"r\"/><Probe/>", kDescriptions);
  ASSERT_TRUE(script.IsLoaded());
  auto action = ProbeFor(script.Action(0));
  // A second call with 0, and a call with 2, find the attributes already read and do not call
  // ReadKindAttributes again. Only 1 forces another read.
  EXPECT_EQ(kOk, action->ReadAttributes(0));
  EXPECT_EQ(kOk, action->ReadAttributes(0));
  EXPECT_EQ(kOk, action->ReadAttributes(2));
  EXPECT_EQ(1, action->reads);
  EXPECT_EQ(kOk, action->ReadAttributes(1));
  EXPECT_EQ(2, action->reads);

  // A failed read is tried again each time.
  auto invalid = ProbeFor(script.Action(1));
  EXPECT_EQ(kErrNoAttribute, invalid->ReadAttributes(0));
  EXPECT_EQ(kErrNoAttribute, invalid->ReadAttributes(0));
  EXPECT_EQ(2, invalid->reads);
}

// With a null node, each entry point answers kErrInvalidArg without reaching the kind, and
// Describe leaves the text as it was.
TEST(ActionFramework, WithoutElementEverythingIsInvalid) {
  auto action = ProbeFor(nullptr);
  CDualString text(L"kept");
  EXPECT_EQ(kErrInvalidArg, action->ReadAttributes(1));
  EXPECT_EQ(kErrInvalidArg, action->Describe(nullptr, nullptr, &text));
  EXPECT_EQ(kErrInvalidArg, action->Execute(nullptr));
  EXPECT_EQ(0, action->executions);
  EXPECT_EQ(std::wstring(L"kept"), text.Wide());
}

TEST(ActionFramework, ExecuteReadsFirstAndPassesTheKindsResult) {
  ActionScript script("<Probe Required=\"r\"/><Probe/>", kDescriptions);
  ASSERT_TRUE(script.IsLoaded());
  auto action = ProbeFor(script.Action(0));
  // Execute reads the attributes itself before ExecuteKind runs, and it answers the kind's own
  // result.
  EXPECT_EQ(1234u, action->Execute(nullptr));
  EXPECT_EQ(1, action->executions);
  auto invalid = ProbeFor(script.Action(1));
  // A failed read stops Execute before ExecuteKind is called.
  EXPECT_EQ(kErrNoAttribute, invalid->Execute(nullptr));
  EXPECT_EQ(0, invalid->executions);
}

TEST(ActionFramework, DescribeFillsTheLanguagesTemplate) {
  ActionScript script("<Probe Required=\"R\" Optional=\"$[req]\"/>", kDescriptions);
  ASSERT_TRUE(script.IsLoaded());
  auto action = ProbeFor(script.Action(0));
  CDualString text(L"previous");
  // The template replaces the whole earlier text ("previous" is gone). Both $[req] become R, and
  // CompleteDescription's suffix is added at the end.
  ASSERT_EQ(kOk, action->Describe(script.Descriptions(), nullptr, &text));
  // The value of $[opt] is itself "$[req]" and is not replaced again.
  EXPECT_EQ(std::wstring(L"probe R and R with $[req] +added"), text.Wide());
}

TEST(ActionFramework, DescribeWithoutTemplate) {
  ActionScript script("<Probe Required=\"R\"/>", "<probe><en_us>lower case</en_us></probe>");
  ASSERT_TRUE(script.IsLoaded());
  auto action = ProbeFor(script.Action(0));
  CDualString text(L"kept");
  // The template lookup matches the element name case-sensitively, so "probe" does not match
  // "Probe". The text is left as it was.
  EXPECT_EQ(kErrNoTemplate, action->Describe(script.Descriptions(), nullptr, &text));
  EXPECT_EQ(std::wstring(L"kept"), text.Wide());
}

TEST(ActionFramework, DescribeFailsWithTheReadFailure) {
  ActionScript script("<Probe Required=\"\"/>", kDescriptions);
  ASSERT_TRUE(script.IsLoaded());
  CDualString text;
  // Describe reads the attributes first and answers the read's own failure code.
  EXPECT_EQ(kErrInvalidArg, ProbeFor(script.Action(0))->Describe(script.Descriptions(), nullptr,
                                                                 &text));
}

TEST(ActionFramework, ReplacePlaceholders) {
  struct {
    const wchar_t* text;
    const wchar_t* expected;
  } const cases[] = {
      {L"no placeholders", L"no placeholders"},
      {L"$[a]$[a]-$[b]", L"A1A1-$[a]"},
      {L"$[a$[a]]", L"$[aA1]"},
      {L"$[", L"$["},
      {L"[$[b]]", L"[$[a]]"},
  };
  for (const auto& c : cases) {
    CDualString text(c.text);
    // Each replacement text is never scanned again. In "$[a$[a]]" only the inner "$[a]" matches,
    // giving "$[aA1]". In "[$[b]]" the inserted "$[a]" stays as it is. A bare "$[" matches
    // nothing.
    ReplacePlaceholders(&text, {{L"$[a]", L"A1"}, {L"$[b]", L"$[a]"}});
    EXPECT_EQ(std::wstring(c.expected), text.Wide()) << c.text;
  }
}

TEST(ActionFramework, OnlyTheExactOs64MeansA64BitAction) {
  // The match is an exact, case-sensitive comparison. An empty text does not match.
  EXPECT_TRUE(IsMeantFor64BitOnly(CDualString(L"os64")));
  EXPECT_FALSE(IsMeantFor64BitOnly(CDualString(L"OS64")));
  EXPECT_FALSE(IsMeantFor64BitOnly(CDualString(L"os32")));
  EXPECT_FALSE(IsMeantFor64BitOnly(CDualString()));
}

TEST(ActionFactory, CreatesByExactNameInRegistrationOrder) {
  ActionScript script("<Probe Required=\"r\"/><probe/><Other/>", kDescriptions);
  ASSERT_TRUE(script.IsLoaded());
  CActionFactory factory{CActionFactory::Empty{}};
  ASSERT_EQ(1, factory.RegisterKind("Probe", CProbeAction::Create));
  // A later entry of the same name is never reached.
  ASSERT_EQ(1, factory.RegisterKind("Probe", [](CScriptNode*) -> CAction* { return nullptr; }));
  std::unique_ptr<CAction> action(factory.CreateAction(script.Action(0)));
  ASSERT_NE(nullptr, action);
  EXPECT_STREQ("Probe", action->KindName());
  EXPECT_EQ(script.Action(0), action->Node());
  // A newly created action has not read its attributes yet.
  EXPECT_FALSE(action->AttributesValid());
  // Lower-case "probe", the unregistered "Other" and a null node all give null.
  EXPECT_EQ(nullptr, factory.CreateAction(script.Action(1)));
  EXPECT_EQ(nullptr, factory.CreateAction(script.Action(2)));
  EXPECT_EQ(nullptr, factory.CreateAction(nullptr));
}

TEST(ActionFactory, RegisterKindLimits) {
  CActionFactory factory{CActionFactory::Empty{}};
  // A null or empty name and a null creator are refused with 0, and none of them is counted.
  EXPECT_EQ(0, factory.RegisterKind(nullptr, CProbeAction::Create));
  EXPECT_EQ(0, factory.RegisterKind("", CProbeAction::Create));
  EXPECT_EQ(0, factory.RegisterKind("Probe", nullptr));
  EXPECT_EQ(0u, factory.KindCount());
  for (size_t i = 0; i < CActionFactory::kMaxKinds; ++i) {
    ASSERT_EQ(1, factory.RegisterKind(("Kind" + std::to_string(i)).c_str(), CProbeAction::Create));
  }
  // Once kMaxKinds kinds are registered, the next registration answers 0 and the count stays at
  // 256.
  EXPECT_EQ(0, factory.RegisterKind("OneTooMany", CProbeAction::Create));
  EXPECT_EQ(256u, factory.KindCount());
}

TEST(ActionFactory, NamesAreCutTo64Bytes) {
  const std::string name64(64, 'N');
  ActionScript script("<" + name64 + "/><" + name64 + "X/>", "");
  ASSERT_TRUE(script.IsLoaded());
  CActionFactory factory{CActionFactory::Empty{}};
  // The 65-byte name is stored as its first 64 bytes. The 64-byte element therefore matches it,
  // while the element carrying the full 65-byte name does not.
  ASSERT_EQ(1, factory.RegisterKind((name64 + "X").c_str(), CProbeAction::Create));
  std::unique_ptr<CAction> cut(factory.CreateAction(script.Action(0)));
  EXPECT_NE(nullptr, cut);
  EXPECT_EQ(nullptr, factory.CreateAction(script.Action(1)));
}

}  // namespace
