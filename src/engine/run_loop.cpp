/*
 * Runs the script's action list and its finishing list for the run mode. RunActionList checks
 * administrator rights, then finds the ActionDescString section and the Action list named for the
 * list selector. It hands each child to RunElement, which creates the action through the factory,
 * describes it, reports to the callback, executes it and reports again; a Repeat answer goes back
 * to the description. The cancel flag is read between elements. RunFinishList executes the
 * finishing elements with no description or callback and stops at the first failure.
 */
#include "engine/run_loop.h"

#include <memory>
#include <vector>

#include "actions/action.h"
#include "actions/action_factory.h"
#include "base/packed_files.h"
#include "base/setup_context.h"
#include "engine/setup_log.h"
#include "script/script_node.h"
#include "script/setup_script.h"
#include "script/xml.h"

const wchar_t kNeedAdminText[] = L"The program need administrator privileges for running!";
const wchar_t kNeedAdminCaption[] = L"Tips";

namespace {

constexpr char kActionElement[] = "Action";
constexpr char kDescriptionsElement[] = "ActionDescString";

// Only the exact value 1 cancels; any other nonzero value lets the run go on.
bool CancelRequested(const RunLoopParts& parts) {
  return parts.cancelFlag && *parts.cancelFlag == 1;
}

CSetupLog& LogOf(const RunLoopParts& parts) {
  static CSetupLog closed;  // never opened: writes nothing
  // A null log falls back to this shared instance, so every caller can write without checking.
  return parts.log ? *parts.log : closed;
}

// What the callback's answer after an execution made of it; null when the
// action simply succeeded.
const char* Verdict(ResultCode executed, bool judged, int32_t answer) {
  // Repeat is checked first, so it is reported even after a failure; executed kErrGeneral with a
  // callback that answers Go On gives "failure tolerated: the run goes on".
  if (answer == ProgressRepeat) return "repeated";
  if (answer == ProgressStop) return executed == kOk ? "the run stops" : "failed: the run stops";
  if (executed == kOk) return nullptr;
  return judged ? "failure tolerated: the run goes on" : "failed: the run goes on";
}

void ShowNeedAdmin(const RunLoopParts& parts) {
  LogOf(parts).Write("Not running with administrator rights: no action runs");
  // A quiet run returns after the log line, so it neither reads the script's texts nor shows
  // anything.
  if (parts.quiet) return;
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

// Whether an element (its attributes, texts and children) names the
// extraction directory.
bool NamesExtractionDirectory(XmlNode element, const CPackedFiles& packed, int depth = 0) {
  const char* name = nullptr;
  const char* value = nullptr;
  for (uint32_t i = 0; XmlGetAttributeAt(element, i, &name, &value) == kOk; ++i) {
    if (packed.Mentions(value)) return true;
  }
  const char* text = nullptr;
  if (XmlGetText(element, &text) == kOk && text && packed.Mentions(text)) return true;
  std::vector<XmlNode> children;
  // The script's nesting is bounded when it is read; this is a second fence.
  if (depth > 64 || XmlListChildElements(element, &children) != kOk) return depth > 64;
  for (const XmlNode child : children) {
    if (NamesExtractionDirectory(child, packed, depth + 1)) return true;
  }
  return false;
}

// Before an action that may read the package's files as files: every
// packed file is written out, unless the action reads them only through
// the package (a copy from the extraction directory).
void WritePackedFilesFor(const RunLoopParts& parts, CScriptNode* element, CAction* action) {
  CPackedFiles* packed = parts.context ? parts.context->packedFiles : nullptr;
  // Nothing happens without packed files, or when they are not being served.
  if (!packed || !packed->Serving()) return;
  if (!NamesExtractionDirectory(element->Element(), *packed)) return;
  if (action->ReadsPackageOnlyThrough(packed)) return;
  // A partial extraction is only logged; the action still executes.
  const ResultCode written = packed->ExtractAll();
  LogOf(parts).Write("The package's files are written out for %s%s", element->GetName(),
                     written == kOk ? "" : ": some could not be written");
}

void NoteAssociations(const RunLoopParts& parts, const CAction& action) {
  if (parts.associationsTouched && action.MayChangeAssociations()) {
    *parts.associationsTouched = true;
  }
}

// One element: create, then describe and execute until the callback lets
// the run go on.
ElementOutcome RunElement(const RunLoopParts& parts, CScriptNode* element, CScriptNode* descriptions,
                      ProgressCallback callback, CPropertyBag* userData,
                      CActionProgress* progress) {
  const char* name = element->GetName();
  progress->name.Assign(name ? name : "", kCodePageUtf8);
  CSetupLog& log = LogOf(parts);
  // The number stays the same across repeats of this element, because each repeat takes completed
  // back.
  const unsigned number = progress->completed + 1;
  std::unique_ptr<CAction> action(parts.factory->CreateAction(element));
  if (!action) {
    // Executed 0 with result -1 tells the callback that no action could be created for this
    // element.
    progress->executed = 0;
    progress->result = -1;
    log.Write("Action %u of %u: %s is no action kind: the run stops", number,
              static_cast<unsigned>(progress->total), progress->name.Narrow());
    (void)Report(callback, progress, userData);  // the run ends whatever it answers
    return Ends(kErrNotFound);
  }
  for (;;) {
    // Every pass, a repeat included, resets both fields, so the report before execution shows
    // executed 0.
    progress->executed = 0;
    progress->result = 0;
    const ResultCode described = action->Describe(descriptions, parts.context, &progress->description);
    if (described != kOk) {
      log.Write("Action %u of %u: %s has no description: %s: the run stops", number,
                static_cast<unsigned>(progress->total), progress->name.Narrow(),
                DescribeResultCode(described).c_str());
      return Ends(described);
    }
    if (Report(callback, progress, userData) == ProgressStop) {
      log.Write("Action %u of %u: %s \"%s\": stopped before it ran", number,
                static_cast<unsigned>(progress->total), progress->name.Narrow(),
                Utf8(progress->description).c_str());
      return Ends(kErrStoppedByCallback);
    }

    const uint64_t started = log.Milliseconds();
    // Runs before each execution, repeats included, since the action may read the package's files
    // as files.
    WritePackedFilesFor(parts, element, action.get());
    const ResultCode executed = action->Execute(parts.context);
    NoteAssociations(parts, *action);
    const unsigned duration = static_cast<unsigned>(log.Milliseconds() - started);
    progress->result = static_cast<int32_t>(executed);
    progress->executed = 1;
    // Completed rises before the callback so that it sees this execution counted; a Repeat answer
    // takes it back.
    ++progress->completed;
    // Written before the callback, which may start work of its own.
    log.Write("Action %u of %u: %s \"%s\": %s, %u ms", number,
              static_cast<unsigned>(progress->total), progress->name.Narrow(),
              Utf8(progress->description).c_str(), DescribeResultCode(executed).c_str(), duration);
    // Without a callback nobody judges a failure: the run goes on, and its
    // result is the last execution's.
    const int32_t answer = callback ? callback(progress, userData) : ProgressGoOn;
    if (const char* verdict = Verdict(executed, callback != nullptr, answer)) {
      log.Write("Action %u of %u: %s", number, static_cast<unsigned>(progress->total), verdict);
    }
    if (!callback) return {executed, false};
    if (answer == ProgressRepeat) {
      --progress->completed;
      continue;
    }
    // With a callback, a failed execution answered with Go On yields kOk, so the list's result
    // follows the callback's judgement and not the execution's code.
    return answer == ProgressStop ? Ends(kErrStoppedByCallback) : ElementOutcome{kOk, false};
  }
}

}  // namespace

// Install, repair and upgrade share one list; every other mode, the uninstall launcher and unset
// included, has none.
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
  // The rights check comes first: without rights no section is looked up, and the result is
  // kErrGeneral.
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
  CSetupLog& log = LogOf(parts);
  if (list) {
    progress.total = list->GetCount();
    log.Write("Action list \"%s\": %u actions", ActionListName(parts.context->listSelector),
              static_cast<unsigned>(progress.total));
    for (uint32_t i = 0; i < list->GetCount(); ++i) {
      if (CancelRequested(parts)) {
        log.Write("Cancelled before action %u", static_cast<unsigned>(i + 1));
        // A cancel replaces any earlier code with kOk, so a cancelled run reports success.
        result = kOk;
        break;
      }
      const ElementOutcome outcome = RunElement(parts, list->ChildAt(i), descriptions.get(),
                                                callback, userData, &progress);
      result = outcome.code;
      // An element that does not end the run leaves its code as the result so far; without a
      // callback, a failure in the last element makes the whole run answer 0.
      if (outcome.endsRun) break;
    }
  }
  // Descriptions without a list mean the selector has no list name or the script lacks that list.
  // A null descriptions section with kErrNotFound means the section itself is missing. The rights
  // failure sets kErrGeneral and logs neither line.
  if (descriptions && !list) {
    log.Write("No action list for the run mode %s", RunModeName(static_cast<SetupMode>(
                                                        parts.context->listSelector)));
  } else if (!descriptions && result == kErrNotFound) {
    log.Write("The script has no ActionDescString section");
  }
  log.Write("The action list ended: %s", DescribeResultCode(result).c_str());
  if (resultOut) *resultOut = result;
  return result == kOk ? 1 : 0;
}

int RunFinishList(const RunLoopParts& parts) {
  // Repeats RunActionList's per-element steps for the finishing list, but without descriptions,
  // callback or progress.
  const char* listName = FinishListName(parts.context->listSelector);
  std::unique_ptr<CScriptNode> list =
      listName ? parts.script->FindElement(kActionElement, listName) : nullptr;
  CSetupLog& log = LogOf(parts);
  if (!list) {
    log.Write("No finishing list for the run mode %s",
              RunModeName(static_cast<SetupMode>(parts.context->listSelector)));
    return 0;
  }
  for (uint32_t i = 0; i < list->GetCount(); ++i) {
    // The flag is read before each element, so an element that has begun always finishes.
    if (CancelRequested(parts)) return 1;
    CScriptNode* element = list->ChildAt(i);
    const char* name = element->GetName();
    std::unique_ptr<CAction> action(parts.factory->CreateAction(element));
    // Unlike in RunActionList, where such an element ends the run, an element the factory cannot
    // create is skipped here.
    if (!action) {
      log.Write("Finishing action %s is no action kind: skipped", name ? name : "");
      continue;
    }
    const uint64_t started = log.Milliseconds();
    WritePackedFilesFor(parts, element, action.get());
    const ResultCode executed = action->Execute(parts.context);
    NoteAssociations(parts, *action);
    log.Write("Finishing action %s: %s, %u ms%s", name ? name : "",
              DescribeResultCode(executed).c_str(),
              static_cast<unsigned>(log.Milliseconds() - started),
              executed == kOk ? "" : ", failed: the list stops");
    // The first failed execution stops the rest of the finishing actions.
    if (executed != kOk) return 0;
  }
  return 1;
}
