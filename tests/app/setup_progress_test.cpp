// The setup program's decisions, with the real run loop where the decision
// depends on what the loop reports.
#include "app/setup_progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actions/action.h"
#include "actions/action_factory.h"
#include "base/setup_context.h"
#include "engine/property_bag.h"
#include "engine/run_loop.h"
#include "script/setup_script.h"

namespace {

// Tolerance depends on both kind name and result. DelRegister is forgiven only for 2, and
// KillProcess for the not-found code, while the trusted-site kinds and SetAppTaskScheduler are
// forgiven for the results tried. Names match exactly, letter case and trailing space included,
// and a null or empty name is never tolerated.
TEST(ToleratedFailures, FollowTheTable) {
  struct Case {
    const char* name;
    int32_t result;
    bool tolerated;
  } cases[] = {
      {"DelRegister", 2, true},
      {"DelRegister", 5, false},
      {"DelRegister", static_cast<int32_t>(kErrGeneral), false},
      {"AddTrustedSite", 5, true},
      {"DelTrustedSite", static_cast<int32_t>(kErrGeneral), true},
      {"KillProcess", static_cast<int32_t>(kErrProcessNotFound), true},
      {"SetAppTaskScheduler", -1, true},
      {"File", 2, false},
      {"DelFile", 2, false},
      {"killprocess", 5, false},  // names compare with their letter case
      {"KillProcess ", 5, false},
      {"", 5, false},
      {nullptr, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name ? c.name : "(null)") + " " + std::to_string(c.result));
    EXPECT_EQ(c.tolerated, IsToleratedFailure(c.name, c.result));
  }
}

// Repair and Upgrade are expected to use the uninstall keys, both for the result text and for the
// working tip.
TEST(ResultTexts, DependOnModeAndOutcome) {
  struct Case {
    SetupMode mode;
    bool succeeded;
    const char* key;
    const char* tip;
  } cases[] = {
      {ModeInstall, true, "IDS_INSTALL_OK", "IDS_TIP_INSTALLING_PRODUCT"},
      {ModeInstall, false, "IDS_INSTALL_FAILED", "IDS_TIP_INSTALLING_PRODUCT"},
      {ModeUninstall, true, "IDS_UNINSTALL_OK", "IDS_TIP_UNINSTALLING_PRODUCT"},
      {ModeUninstall, false, "IDS_UNINSTALL_FAILED", "IDS_TIP_UNINSTALLING_PRODUCT"},
      {ModeRepair, true, "IDS_UNINSTALL_OK", "IDS_TIP_UNINSTALLING_PRODUCT"},
      {ModeUpgrade, false, "IDS_UNINSTALL_FAILED", "IDS_TIP_UNINSTALLING_PRODUCT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.succeeded ? " ok" : " failed"));
    EXPECT_STREQ(c.key, ResultTextKey(c.mode, c.succeeded));
    EXPECT_STREQ(c.tip, WorkingTipKey(c.mode));
  }
}

// A restart request changes only a successful end, from 0 to 3010. Declined and failed runs give
// the same code either way.
TEST(ExitCodes, TellDeploymentToolsHowTheRunEnded) {
  struct Case {
    SetupEnd end;
    bool restart;
    uint32_t code;
  } cases[] = {
      {SetupEnd::Succeeded, false, 0},      {SetupEnd::Succeeded, true, 3010},
      {SetupEnd::Declined, false, 1602},    {SetupEnd::Declined, true, 1602},
      {SetupEnd::Failed, false, 1603},      {SetupEnd::Failed, true, 1603},
      {SetupEnd::AnotherInstance, false, 1618},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.end)) + (c.restart ? " restart" : ""));
    EXPECT_EQ(c.code, ExitCodeFor(c.end, c.restart));
  }
}

// An action kind of the test's own: "result" is what Execute answers.
class CStepAction : public CAction {
 public:
  explicit CStepAction(CScriptNode* node) : CAction(node) {}
  const char* KindName() const override { return "Step"; }

 protected:
  // id defaults to -1 and result to 0, so <Step/> succeeds, and reading never fails.
  ResultCode ReadKindAttributes() override {
    id_ = ReadInt("id", -1);
    result_ = static_cast<ResultCode>(ReadInt("result", 0));
    return kOk;
  }
  void CompleteDescription(CDualString*) const override {}
  ResultCode ExecuteKind() override;

 private:
  int32_t id_ = -1;
  ResultCode result_ = kOk;
};

// What the window would have done, in order: "show", "bar N", "late",
// "executed N" (the step action with that id).
std::vector<std::string> gSeen;

// Records the step before answering, so a failing step still shows in gSeen.
ResultCode CStepAction::ExecuteKind() {
  gSeen.push_back("executed " + std::to_string(id_));
  return result_;
}

class CRecordingView : public CProgressView {
 public:
  // Only sets shown, so the expected sequences contain no "show" entries.
  void ShowBar() override { shown = true; }
  void SetBarPosition(uint32_t percent) override { gSeen.push_back("bar " + std::to_string(percent)); }
  void RunLateStep() override { gSeen.push_back("late"); }
  bool shown = false;
};

// Reads the view back from key 20, where SetUp stored its address; GetValue must report the
// pointer's size. Each report then goes to HandleProgress, whose answer goes back to the run loop.
int32_t Report(CActionProgress* progress, CPropertyBag* userData) {
  CRecordingView* view = nullptr;
  uint32_t length = 0;
  EXPECT_EQ(sizeof view, userData->GetValue(20, &view, sizeof view, &length));
  return HandleProgress(*progress, view);
}

class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gSeen.clear();
    factory_.RegisterKind("Step", CreateActionOf<CStepAction>);
    CRecordingView* address = &view_;
    // Stores the pointer value, not the view, for Report to read back.
    ASSERT_EQ(kOk, bag_.SetValue(20, &address, sizeof address));
  }
  // Runs `elements` as the list of `mode`; 1 when the run succeeded.
  int Run(SetupMode mode, const std::string& elements) {
    // The list name follows the mode, so the same elements run as an install list or an uninstall
    // list.
    const char* list = ActionListName(mode);
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><Config><ActionDescString>"
        "<Step><en_us>step</en_us></Step><KillProcess><en_us>kill</en_us></KillProcess>"
        "<DelRegister><en_us>delete</en_us></DelRegister><File><en_us>copy</en_us></File>"
        "</ActionDescString><Action name=\"" + std::string(list) + "\">" + elements +
        "</Action></Config>";
    // -1 marks a script that did not load, distinct from the loop's 0 and 1.
    if (script_.LoadText(text.data(), text.size()) != kOk || script_.Expand() != kOk) {
      ADD_FAILURE() << "the script does not load";
      return -1;
    }
    context_.listSelector = mode;
    RunLoopParts parts;
    parts.script = &script_;
    parts.factory = &factory_;
    parts.context = &context_;
    parts.cancelFlag = &cancel_;
    parts.environment = &environment_;
    // Report is called with bag_ for each progress report during the run.
    return RunActionList(parts, Report, &bag_);
  }

  class CAdmin : public CRunEnvironment {
    bool IsUserAdmin() override { return true; }
    void ShowError(const CDualString&, const CDualString&) override {}
  } environment_;
  CSetupScript script_{LangEnUs};
  // An empty factory, so only kinds registered by the tests exist, and Unknown never does.
  CActionFactory factory_{CActionFactory::Empty{}};
  CSetupContext context_;
  // Never set, so no run is cancelled.
  volatile int32_t cancel_ = 0;
  CPropertyBag bag_{2048};
  CRecordingView view_;
};

// Steps({0, 5}) gives <Step id="1" result="0"/><Step id="2" result="5"/>. Ids start at 1.
std::string Steps(const std::vector<int>& results) {
  std::string text;
  for (size_t i = 0; i < results.size(); ++i) {
    text += "<Step id=\"" + std::to_string(i + 1) + "\" result=\"" + std::to_string(results[i]) +
            "\"/>";
  }
  return text;
}

// Per the expectations, the bar reads 100 once the second-to-last action finishes, and the late
// step runs just before that report. A three-step list therefore shows 0, 33, 33, 100, 100. In a
// four-step list whose second step fails, the run reports 50 and stops, before any late step.
TEST_F(ProgressTest, TheBarShowsTheFinishedShareAndTheLateStepFollowsTheSecondToLastAction) {
  struct Case {
    SetupMode mode;
    std::vector<int> results;
    std::vector<std::string> seen;
  } cases[] = {
      {ModeInstall, {0, 0, 0},
       {"bar 0", "executed 1", "bar 33", "bar 33", "executed 2", "late", "bar 100", "executed 3",
        "bar 100"}},
      {ModeUninstall, {0, 0, 0},
       {"bar 0", "executed 1", "bar 33", "bar 33", "executed 2", "late", "bar 100", "executed 3",
        "bar 100"}},
      {ModeInstall, {0, 0},
       {"bar 0", "executed 1", "late", "bar 100", "executed 2", "bar 100"}},
      {ModeUninstall, {0, 0},
       {"bar 0", "executed 1", "late", "bar 100", "executed 2", "bar 100"}},
      // A list of one action never reaches the step.
      {ModeInstall, {0}, {"executed 1", "bar 100"}},
      {ModeUninstall, {0}, {"executed 1", "bar 100"}},
      // A run stopped before the second-to-last action does not either.
      {ModeInstall, {0, 5, 0, 0},
       {"bar 0", "executed 1", "bar 25", "bar 25", "executed 2", "bar 50"}},
      // Stopped by the second-to-last action itself: the step has gone.
      {ModeInstall, {0, 5, 0},
       {"bar 0", "executed 1", "bar 33", "bar 33", "executed 2", "late", "bar 100"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.results) + " mode " + std::to_string(c.mode));
    gSeen.clear();
    // Step is not a tolerated kind, so the run is expected to answer 1 only when every step
    // answers 0.
    const bool fails = std::find_if(c.results.begin(), c.results.end(),
                                    [](int r) { return r != 0; }) != c.results.end();
    EXPECT_EQ(fails ? 0 : 1, Run(c.mode, Steps(c.results)));
    EXPECT_EQ(c.seen, gSeen);
  }
}

TEST_F(ProgressTest, ToleratedFailuresLetTheRunGoOn) {
  // The tolerated kind names are bound to CStepAction, so a step runs under those names and the
  // table alone decides whether the run goes on.
  factory_.RegisterKind("KillProcess", CreateActionOf<CStepAction>);
  factory_.RegisterKind("DelRegister", CreateActionOf<CStepAction>);
  factory_.RegisterKind("File", CreateActionOf<CStepAction>);
  struct Case {
    std::string elements;
    int answer;
  } cases[] = {
      {"<KillProcess id=\"1\" result=\"5\"/><Step id=\"2\"/>", 1},
      {"<DelRegister id=\"1\" result=\"2\"/><Step id=\"2\"/>", 1},
      {"<DelRegister id=\"1\" result=\"5\"/><Step id=\"2\"/>", 0},
      {"<File id=\"1\" result=\"2\"/><Step id=\"2\"/>", 0},
      // No kind of that name: the run stops whatever the table says.
      {"<Unknown/><Step id=\"2\"/>", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elements);
    gSeen.clear();
    EXPECT_EQ(c.answer, Run(ModeInstall, c.elements));
    // The second step runs exactly when the run succeeded: a tolerated failure lets the run go on,
    // and any other failure stops it before step 2.
    EXPECT_EQ(c.answer == 1, std::find(gSeen.begin(), gSeen.end(), "executed 2") != gSeen.end());
  }
}

}  // namespace
