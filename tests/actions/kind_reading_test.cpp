// Each kind reads from its element exactly the attributes its table lists,
// and treats a missing or empty one as the table says: the table that
// `setup-pack check` judges scripts by cannot drift from the kinds.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "action_script.h"
#include "actions/action.h"
#include "actions/action_factory.h"
#include "actions/kind_attributes.h"
#include "script/script_node.h"

namespace {

using action_test::ActionScript;

class CRecordingObserver : public CAttributeReadObserver {
 public:
  void OnAttributeRead(const char* name) override { names.insert(name); }
  std::set<std::string> names;
};

// A value every kind takes for an attribute of this form.
const char* GoodValue(AttributeForm form) {
  switch (form) {
    case AttributeForm::kBool: return "true";
    case AttributeForm::kInt: return "7";
    case AttributeForm::kOs: return "os64";
    case AttributeForm::kRootKey: return "HKEY_CURRENT_USER";
    case AttributeForm::kRegValueType: return "REG_SZ";
    case AttributeForm::kTaskType: return "Create";
    case AttributeForm::kMinutes: return "5";
    case AttributeForm::kCertTypes: return "RSA";
    case AttributeForm::kKeySpecs: return "SIGNATURE";
    case AttributeForm::kText:
    case AttributeForm::kRegValueData: return "x";
  }
  return "x";
}

// The kind's element with every attribute of its table; `left` is left out
// and `empty` given empty (either may be null).
std::string ElementOf(const KindAttributes& kind, const char* left, const char* empty) {
  std::string element = std::string("<") + kind.elementName;
  for (const KindAttribute& attribute : kind) {
    if (left && std::string(left) == attribute.name) continue;
    const bool isEmpty = empty && std::string(empty) == attribute.name;
    element += std::string(" ") + attribute.name + "=\"" +
               (isEmpty ? "" : GoodValue(attribute.form)) + "\"";
  }
  return element + "/>";
}

struct Reading {
  ResultCode result = kErrNotFound;
  std::set<std::string> names;
};

Reading ReadElement(CActionFactory* factory, const std::string& element) {
  Reading reading;
  ActionScript script(element, "");
  CScriptNode* node = script.Action(0);
  if (!node) {
    ADD_FAILURE() << "the element does not load: " << element;
    return reading;
  }
  CRecordingObserver observer;
  node->SetReadObserver(&observer);
  std::unique_ptr<CAction> action(factory->CreateAction(node));
  if (!action) {
    ADD_FAILURE() << "no action for " << element;
    return reading;
  }
  reading.result = action->ReadAttributes(1);
  reading.names = observer.names;
  return reading;
}

std::vector<const KindAttributes*> Kinds() {
  size_t count = 0;
  const KindAttributes* kinds = AllKindAttributes(&count);
  std::vector<const KindAttributes*> all;
  for (size_t i = 0; i < count; ++i) all.push_back(&kinds[i]);
  return all;
}

TEST(KindReading, TheTableHasTheFactorysKinds) {
  CActionFactory factory;
  const std::vector<const KindAttributes*> kinds = Kinds();
  EXPECT_EQ(kinds.size(), factory.KindCount());
  for (const KindAttributes* kind : kinds) {
    SCOPED_TRACE(kind->elementName);
    ActionScript script(std::string("<") + kind->elementName + "/>", "");
    std::unique_ptr<CAction> action(factory.CreateAction(script.Action(0)));
    ASSERT_TRUE(action);
    EXPECT_STREQ(kind->elementName, action->KindName());
  }
}

// A kind that stops at a failure reads less; one that reads an attribute
// only when another is missing (KillProcess) reads more. Over the full
// element and the element without each attribute, every kind must have
// asked for every attribute of its table and for no other.
TEST(KindReading, EachKindAsksForExactlyItsTablesAttributes) {
  CActionFactory factory;
  for (const KindAttributes* kind : Kinds()) {
    SCOPED_TRACE(kind->elementName);
    const Reading full = ReadElement(&factory, ElementOf(*kind, nullptr, nullptr));
    EXPECT_EQ(kOk, full.result);
    std::set<std::string> asked = full.names;
    for (const KindAttribute& attribute : *kind) {
      const Reading without = ReadElement(&factory, ElementOf(*kind, attribute.name, nullptr));
      asked.insert(without.names.begin(), without.names.end());
    }
    std::set<std::string> listed;
    for (const KindAttribute& attribute : *kind) listed.insert(attribute.name);
    EXPECT_EQ(listed, asked);
  }
}

TEST(KindReading, MissingAndEmptyAttributesAsTheTableSays) {
  CActionFactory factory;
  for (const KindAttributes* kind : Kinds()) {
    for (const KindAttribute& attribute : *kind) {
      SCOPED_TRACE(std::string(kind->elementName) + "." + attribute.name);
      const bool needed = attribute.use == AttributeUse::kRequired ||
                          attribute.use == AttributeUse::kRequiredToCreate;
      EXPECT_EQ(needed ? kErrNoAttribute : kOk,
                ReadElement(&factory, ElementOf(*kind, attribute.name, nullptr)).result);
      const bool emptyFails =
          needed || attribute.use == AttributeUse::kNonEmptyIfPresent ||
          (attribute.use == AttributeUse::kAlternative && attribute.form == AttributeForm::kText);
      EXPECT_EQ(emptyFails ? kErrInvalidArg : kOk,
                ReadElement(&factory, ElementOf(*kind, nullptr, attribute.name)).result);
    }
  }
}

}  // namespace
