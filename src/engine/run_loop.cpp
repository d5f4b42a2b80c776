#include "engine/run_loop.h"

#include <memory>

#include "actions/action.h"
#include "actions/action_factory.h"
#include "base/setup_context.h"
#include "script/script_node.h"
#include "script/setup_script.h"

const wchar_t kNeedAdminText[] = L"The program need administrator privileges for running!";
const wchar_t kNeedAdminCaption[] = L"Tips";

namespace {

constexpr char kActionElement[] = "Action";
constexpr char kDescriptionsElement[] = "ActionDescString";

bool CancelRequested(const RunLoopParts& parts) {
  return parts.cancelFlag && *parts.cancelFlag == 1;
}

void ShowNeedAdmin(const RunLoopParts& parts) {
  CDualString text(kNeedAdminText);
  CDualString caption(kNeedAdminCaption);
  (void)parts.script->GetString("IDS_NEED_ADMIN", &text);  // the default stays when missing
  (void)parts.script->GetString("ProductName", &caption);
  parts.environment->ShowError(text, caption);
}

int32_t Report(ProgressCallback callback, CActionProgress* progress, CPropertyBag* userData) {
  return callback ? callback(progress, userData) : ProgressGoOn;
}

// What one element leaves for the run: its code, and whether the run ends.
struct ElementOutcome {
  ResultCode code;
  bool endsRun;
};

ElementOutcome Ends(ResultCode code) { return {code, true}; }

// One element: create, then describe and execute until the callback lets
// the run go on.
ElementOutcome RunElement(const RunLoopParts& parts, CScriptNode* element, CScriptNode* descriptions,
                      ProgressCallback callback, CPropertyBag* userData,
                      CActionProgress* progress) {
  const char* name = element->GetName();
  progress->name.Assign(name ? name : "", kCodePageUtf8);
  std::unique_ptr<CAction> action(parts.factory->CreateAction(element));
  if (!action) {
    progress->executed = 0;
    progress->result = -1;
    (void)Report(callback, progress, userData);  // the run ends whatever it answers
    return Ends(kErrNotFound);
  }
  for (;;) {
    progress->executed = 0;
    progress->result = 0;
    const ResultCode described = action->Describe(descriptions, parts.context, &progress->description);
    if (described != kOk) return Ends(described);
    if (Report(callback, progress, userData) == ProgressStop) return Ends(kErrStoppedByCallback);

    const ResultCode executed = action->Execute(parts.context);
    progress->result = static_cast<int32_t>(executed);
    progress->executed = 1;
    ++progress->completed;
    // Without a callback nobody judges a failure: the run goes on, and its
    // result is the last execution's.
    if (!callback) return {executed, false};
    const int32_t answer = callback(progress, userData);
    if (answer == ProgressRepeat) {
      --progress->completed;
      continue;
    }
    return answer == ProgressStop ? Ends(kErrStoppedByCallback) : ElementOutcome{kOk, false};
  }
}

}  // namespace

const char* ActionListName(int32_t listSelector) {
  switch (listSelector) {
    case ModeInstall:
    case ModeRepair:
    case ModeUpgrade:
      return "Insall";
    case ModeUninstall:
      return "Uninstall";
    default:
      return nullptr;
  }
}

const char* FinishListName(int32_t listSelector) {
  switch (listSelector) {
    case ModeInstall:
    case ModeRepair:
    case ModeUpgrade:
      return "Install Finish";
    case ModeUninstall:
      return "Uninstall Finish";
    default:
      return nullptr;
  }
}

int RunActionList(const RunLoopParts& parts, ProgressCallback callback, CPropertyBag* userData,
                  ResultCode* resultOut) {
  CActionProgress progress;
  ResultCode result = kOk;
  std::unique_ptr<CScriptNode> descriptions;
  std::unique_ptr<CScriptNode> list;
  if (!parts.environment->IsUserAdmin()) {
    ShowNeedAdmin(parts);
    result = kErrGeneral;
  } else if (!(descriptions = parts.script->FindElement(kDescriptionsElement, nullptr))) {
    result = kErrNotFound;
  } else {
    const char* listName = ActionListName(parts.context->listSelector);
    if (listName) list = parts.script->FindElement(kActionElement, listName);
    if (!list) result = kErrNotFound;
  }
  if (list) {
    progress.total = list->GetCount();
    for (uint32_t i = 0; i < list->GetCount(); ++i) {
      if (CancelRequested(parts)) {
        result = kOk;
        break;
      }
      const ElementOutcome outcome = RunElement(parts, list->ChildAt(i), descriptions.get(),
                                                callback, userData, &progress);
      result = outcome.code;
      if (outcome.endsRun) break;
    }
  }
  if (resultOut) *resultOut = result;
  return result == kOk ? 1 : 0;
}

int RunFinishList(const RunLoopParts& parts) {
  const char* listName = FinishListName(parts.context->listSelector);
  std::unique_ptr<CScriptNode> list =
      listName ? parts.script->FindElement(kActionElement, listName) : nullptr;
  if (!list) return 0;
  for (uint32_t i = 0; i < list->GetCount(); ++i) {
    if (CancelRequested(parts)) return 1;
    std::unique_ptr<CAction> action(parts.factory->CreateAction(list->ChildAt(i)));
    if (!action) continue;
    if (action->Execute(parts.context) != kOk) return 0;
  }
  return 1;
}
