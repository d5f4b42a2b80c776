// A setup script built from text for the action tests: an action list and
// the descriptions section, read through the script model.
#pragma once

#include <memory>
#include <string>

#include "actions/action_factory.h"
#include "base/codepage.h"  // ToUtf8, for paths written into scripts
#include "base/result_codes.h"
#include "script/setup_script.h"

namespace action_test {

class ActionScript {
 public:
  // `actions`: the elements of the action list "Insall"; `descriptions`:
  // the children of "ActionDescString". Both UTF-8 XML text.
  ActionScript(const std::string& actions, const std::string& descriptions);

  // Expanding succeeded and both sections were found.
  bool IsLoaded() const { return list_ && descriptions_; }
  // The n-th action element (0-based), or null.
  CScriptNode* Action(uint32_t index) const;
  CScriptNode* Descriptions() const { return descriptions_.get(); }

 private:
  CSetupScript script_{LangEnUs};
  std::unique_ptr<CScriptNode> list_;
  std::unique_ptr<CScriptNode> descriptions_;
};

// Runs one action element through `factory` as the run loop does: create,
// describe, execute. kErrNotFound when the factory makes no action; a failed
// Describe is returned before anything executes. The description text goes
// to `description` when given.
ResultCode RunAsRunLoop(CActionFactory* factory, const std::string& element,
                        const std::string& descriptions, std::wstring* description = nullptr);

// The description of one action element, without executing it; the failing
// code of Describe in angle brackets, or "<no action>".
std::wstring DescriptionOf(CActionFactory* factory, const std::string& element,
                           const std::string& descriptions);

}  // namespace action_test
