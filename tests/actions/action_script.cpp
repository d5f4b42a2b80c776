/*
 * Builds a setup script from test text and runs single actions through a factory the way the run
 * loop does. ActionScript wraps the caller's XML in one Config document, loads and expands it, and
 * keeps the action list and description section it finds. RunAsRunLoop and DescriptionOf create
 * element 0 of that list and call Describe with the description section.
 */
#include "action_script.h"

#include <gtest/gtest.h>

#include <memory>

#include "actions/action.h"
#include "base/codepage.h"

namespace action_test {

ActionScript::ActionScript(const std::string& actions, const std::string& descriptions) {
  const std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Config>"
                           "<ActionDescString>" + descriptions + "</ActionDescString>"
                           "<Action name=\"Insall\">" + actions + "</Action></Config>\n";
  // When loading or expanding fails, both sections stay null, so IsLoaded answers false and Action
  // answers null.
  if (script_.LoadText(text.data(), text.size()) != kOk || script_.Expand() != kOk) return;
  list_ = script_.FindElement("Action", "Insall");
  descriptions_ = script_.FindElement("ActionDescString", nullptr);
}

CScriptNode* ActionScript::Action(uint32_t index) const {
  return list_ ? list_->ChildAt(index) : nullptr;
}

ResultCode RunAsRunLoop(CActionFactory* factory, const std::string& element,
                        const std::string& descriptions, std::wstring* description) {
  ActionScript script(element, descriptions);
  if (!script.IsLoaded()) {
    ADD_FAILURE() << "script does not load: " << element;
    return kErrBadXml;
  }
  std::unique_ptr<CAction> action(factory->CreateAction(script.Action(0)));
  if (!action) return kErrNotFound;
  CDualString text;
  // Describe runs before Execute, and its text is handed back even when it fails.
  const ResultCode described = action->Describe(script.Descriptions(), nullptr, &text);
  if (description) *description = text.Wide();
  if (described != kOk) return described;
  return action->Execute(nullptr);
}

std::wstring DescriptionOf(CActionFactory* factory, const std::string& element,
                           const std::string& descriptions) {
  ActionScript script(element, descriptions);
  std::unique_ptr<CAction> action(factory->CreateAction(script.Action(0)));
  if (!action) return L"<no action>";
  CDualString text;
  const ResultCode result = action->Describe(script.Descriptions(), nullptr, &text);
  return result == kOk ? text.WideString() : L"<" + std::to_wstring(result) + L">";
}

}  // namespace action_test
