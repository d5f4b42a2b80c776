/*
 * Tests RunActionList and RunFinishList on scripts loaded from XML text, with a factory that knows
 * only the tests' Step kind, fakes for the environment and the packed files, and Record as the
 * progress callback. The globals are shared with the actions a run creates: gLog records creation,
 * description and execution in order, and gCancelFlag is the flag each run is handed. SetUp resets
 * both, registers Step and stores the address of seen_ in bag_ under id 20, where Record finds it.
 * Parts gathers the pieces for each run.
 */
#include "engine/run_loop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "actions/action.h"
#include "actions/action_factory.h"
#include "base/packed_files.h"
#include "base/setup_context.h"
#include "engine/property_bag.h"
#include "engine/setup_log.h"
#include "recording_log.h"
#include "script/setup_script.h"

namespace {

// What happened in one run, in order: "create:N", "describe:N", "execute:N",
// "cancel" (N is the element's "id").
std::vector<std::string> gLog;
// Each run gets this as parts.cancelFlag, and a Step with cancel="true" sets it while executing.
volatile int32_t gCancelFlag = 0;

// A kind of the tests' own. Attributes: id; result (Execute's answer,
// default 0); failures (how many executions answer "result" before the
// kind answers 0; default: always); cancel="true" requests a cancel while
// executing, as the dialog thread would; associations="true" says it may
// have changed file associations; straight="true" reads the package's
// files only through it.
class CStepAction : public CAction {
 public:
  // The id is read from the node, not from id_, which only ReadKindAttributes fills. This way an
  // action logs its id even if it is never described.
  explicit CStepAction(CScriptNode* node) : CAction(node) {
    gLog.push_back("create:" + std::to_string(node->GetAttributeInt("id", -1)));
  }
  const char* KindName() const override { return "Step"; }
  bool MayChangeAssociations() const override { return associations_; }
  bool ReadsPackageOnlyThrough(CPackedFiles*) override {
    return Node()->GetAttributeBool("straight", false);
  }

 protected:
  ResultCode ReadKindAttributes() override {
    id_ = ReadInt("id", -1);
    result_ = static_cast<ResultCode>(ReadInt("result", 0));
    failures_ = ReadInt("failures", -1);
    cancel_ = ReadBool("cancel", false);
    associations_ = ReadBool("associations", false);
    return kOk;
  }
  void CompleteDescription(CDualString* text) const override {
    gLog.push_back("describe:" + std::to_string(id_));
    const CDualString id(id_);
    ReplacePlaceholders(text, {{L"$[id]", id.Wide()}});
  }
  // executions_ lives in the object, so its count survives a repeat of the same action. With
  // failures="2", the first two calls see 0 and 1, which are below 2, and answer result; the third
  // sees 2 and answers kOk. With the default -1, every call answers result.
  ResultCode ExecuteKind() override {
    gLog.push_back("execute:" + std::to_string(id_));
    if (cancel_) gCancelFlag = 1;
    if (failures_ >= 0 && executions_++ >= failures_) return kOk;
    return result_;
  }

 private:
  int32_t id_ = -1;
  ResultCode result_ = kOk;
  int32_t failures_ = -1;
  int32_t executions_ = 0;
  bool cancel_ = false;
  bool associations_ = false;
};

// The package's files as the run loop sees them: the extraction directory
// is named "PKGROOT"; ExtractAll is logged and ends serving.
class CFakePackedFiles : public CPackedFiles {
 public:
  bool Serving() const override { return serving_; }
  // Any text holding "PKGROOT" counts as naming the extraction directory.
  bool Mentions(const char* text) const override { return std::strstr(text, "PKGROOT"); }
  bool Mentions(const wchar_t* text) const override { return std::wcsstr(text, L"PKGROOT"); }
  Kind Find(const wchar_t*) const override { return Kind::kNone; }
  ResultCode List(const wchar_t*, std::vector<Child>*) const override { return kErrNotFound; }
  ResultCode Write(const wchar_t*, const wchar_t*) const override { return kErrNotFound; }
  ResultCode Extract(const wchar_t*) override { return kErrNotFound; }
  // After this, Serving answers false, and the last test expects no second extraction.
  ResultCode ExtractAll() override {
    gLog.push_back("extract all");
    serving_ = false;
    return kOk;
  }

 private:
  bool serving_ = true;
};

class CFakeEnvironment : public CRunEnvironment {
 public:
  bool admin = true;
  std::vector<std::wstring> messages;  // "caption|text"
  bool IsUserAdmin() override { return admin; }
  void ShowError(const CDualString& text, const CDualString& caption) override {
    messages.push_back(std::wstring(caption.Wide()) + L"|" + text.Wide());
  }
};

// What the callback saw, one line a call: "name executed result completed/total".
struct Seen {
  std::vector<std::string> calls;
  std::vector<int32_t> answers;  // given in turn; then ProgressGoOn
  size_t next = 0;
};

// Fetches the Seen pointer whose bytes SetUp stored under id 20, expecting exactly a pointer's
// size back. Each call adds one line built from the report, then hands back the next scripted
// answer, or ProgressGoOn once they run out.
int32_t Record(CActionProgress* progress, CPropertyBag* userData) {
  Seen* seen = nullptr;
  uint32_t length = 0;
  EXPECT_EQ(sizeof seen, userData->GetValue(20, &seen, sizeof seen, &length));
  seen->calls.push_back(std::string(progress->name.Narrow()) + " " +
                        std::to_string(progress->executed) + " " +
                        std::to_string(progress->result) + " " +
                        std::to_string(progress->completed) + "/" +
                        std::to_string(progress->total) + " " + progress->description.Narrow());
  return seen->next < seen->answers.size() ? seen->answers[seen->next++] : ProgressGoOn;
}

// The only description template: Step in en_us, the script's language, with $[id] for
// CompleteDescription to fill, giving "step 1".
constexpr char kDescriptions[] =
    "<ActionDescString><Step><en_us>step $[id]</en_us></Step></ActionDescString>";

class RunLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLog.clear();
    gCancelFlag = 0;
    factory_.RegisterKind("Step", CreateActionOf<CStepAction>);
    context_.listSelector = ModeInstall;
    // Stores the value of seenAddress_, that is &seen_, so resetting seen_ with seen_ = Seen()
    // keeps the stored address valid.
    ASSERT_EQ(kOk, bag_.SetValue(20, &seenAddress_, sizeof seenAddress_));
  }

  // `sections`: the children of "Config".
  bool Load(const std::string& sections) {
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><Config>" + sections + "</Config>";
    return script_.LoadText(text.data(), text.size()) == kOk && script_.Expand() == kOk;
  }
  bool LoadInstallList(const std::string& elements) {
    // "Insall" is the list that install, repair and upgrade run, as EachModeRunsItsLists shows.
    return Load(std::string(kDescriptions) + "<Action name=\"Insall\">" + elements + "</Action>");
  }

  RunLoopParts Parts() {
    RunLoopParts parts;
    parts.script = &script_;
    parts.factory = &factory_;
    parts.context = &context_;
    parts.cancelFlag = &gCancelFlag;
    parts.environment = &environment_;
    parts.log = &log_;
    parts.quiet = quiet_;
    parts.associationsTouched = &associationsTouched_;
    return parts;
  }
  int Run(bool withCallback = true) {
    return RunActionList(Parts(), withCallback ? Record : nullptr, &bag_, &result_);
  }

  CSetupScript script_{LangEnUs};
  CActionFactory factory_{CActionFactory::Empty{}};
  CSetupContext context_;
  CFakeEnvironment environment_;
  CPropertyBag bag_{2048};
  Seen seen_;
  Seen* seenAddress_ = &seen_;
  // Starts at a value no expectation uses, so each check shows the run stored its own result.
  ResultCode result_ = 0x12345678;
  CSetupLog log_;  // opened by the tests that read it
  bool quiet_ = false;
  bool associationsTouched_ = false;
};

// Each action gets two reports. The one before execution carries executed 0, result 0 and the
// count of finished actions. The one after carries executed 1, its result and the count including
// itself. The description is built once, before the first report, and actions are created one at a
// time as the run reaches them.
TEST_F(RunLoopTest, EachActionIsReportedBeforeAndAfterItsExecution) {
  ASSERT_TRUE(LoadInstallList("<Step id=\"1\"/><Step id=\"2\" result=\"5\"/>"));
  EXPECT_EQ(1, Run());
  EXPECT_EQ(kOk, result_);  // the callback let the failure pass
  EXPECT_EQ((std::vector<std::string>{"Step 0 0 0/2 step 1", "Step 1 0 1/2 step 1",
                                      "Step 0 0 1/2 step 2", "Step 1 5 2/2 step 2"}),
            seen_.calls);
  EXPECT_EQ((std::vector<std::string>{"create:1", "describe:1", "execute:1", "create:2",
                                      "describe:2", "execute:2"}),
            gLog);
}

TEST_F(RunLoopTest, AnEmptyListRunsWithoutReporting) {
  ASSERT_TRUE(LoadInstallList(""));
  EXPECT_EQ(1, Run());
  EXPECT_TRUE(seen_.calls.empty());
}

// The unknown element is reported once, with result -1 and no description, and the run then stops
// with kErrNotFound. The total of 2 counts it, and gLog stays empty, so no Step was created in
// advance.
TEST_F(RunLoopTest, AnUnknownElementEndsTheRunAfterOneReport) {
  ASSERT_TRUE(LoadInstallList("<Nonsense/><Step id=\"2\"/>"));
  EXPECT_EQ(0, Run());
  EXPECT_EQ(kErrNotFound, result_);
  EXPECT_EQ((std::vector<std::string>{"Nonsense 0 -1 0/2 "}), seen_.calls);
  EXPECT_TRUE(gLog.empty());
}

// The answers go before, after, before, after, and both repeats follow failed executions. The
// action is created only once and the count stays at 0 until its third execution, so the object's
// own failure count carries over and that execution succeeds.
TEST_F(RunLoopTest, ARepeatDescribesAndExecutesTheSameActionAgain) {
  ASSERT_TRUE(LoadInstallList("<Step id=\"1\" result=\"7\" failures=\"2\"/><Step id=\"2\"/>"));
  // Repeat after each of the two failed executions.
  seen_.answers = {ProgressGoOn, ProgressRepeat, ProgressGoOn, ProgressRepeat};
  EXPECT_EQ(1, Run());
  EXPECT_EQ((std::vector<std::string>{"create:1", "describe:1", "execute:1", "describe:1",
                                      "execute:1", "describe:1", "execute:1", "create:2",
                                      "describe:2", "execute:2"}),
            gLog);
  EXPECT_EQ((std::vector<std::string>{
                "Step 0 0 0/2 step 1", "Step 1 7 1/2 step 1", "Step 0 0 0/2 step 1",
                "Step 1 7 1/2 step 1", "Step 0 0 0/2 step 1", "Step 1 0 1/2 step 1",
                "Step 0 0 1/2 step 2", "Step 1 0 2/2 step 2"}),
            seen_.calls);
}

// A stop before execution keeps execute:1 from happening, and a stop after it keeps Step 2 from
// being created. Every row answers 0.
TEST_F(RunLoopTest, StoppingBeforeOrAfterAnExecutionEndsTheRun) {
  struct Case {
    std::vector<int32_t> answers;
    std::vector<std::string> log;
  } cases[] = {
      {{ProgressStop}, {"create:1", "describe:1"}},
      {{ProgressGoOn, ProgressStop}, {"create:1", "describe:1", "execute:1"}},
      // A repeat asked for before an execution is no repeat.
      {{ProgressRepeat, ProgressStop}, {"create:1", "describe:1", "execute:1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.answers));
    gLog.clear();
    seen_ = Seen();
    seen_.answers = c.answers;
    ASSERT_TRUE(LoadInstallList("<Step id=\"1\"/><Step id=\"2\"/>"));
    EXPECT_EQ(0, Run());
    EXPECT_EQ(kErrStoppedByCallback, result_);
    EXPECT_EQ(c.log, gLog);
  }
}

// The flag is looked at between elements, so step 3 runs to its end and steps 4 and 5 never run.
// The run still answers 1 with kOk.
TEST_F(RunLoopTest, ACancelTakesEffectAtTheNextElement) {
  ASSERT_TRUE(LoadInstallList("<Step id=\"1\"/><Step id=\"2\"/><Step id=\"3\" cancel=\"true\"/>"
                              "<Step id=\"4\"/><Step id=\"5\"/>"));
  EXPECT_EQ(1, Run());
  EXPECT_EQ(kOk, result_);
  EXPECT_EQ("execute:3", gLog.back());
  EXPECT_EQ("Step 1 0 3/5 step 3", seen_.calls.back());  // the third is reported
}

// An empty template section leaves Step without a description. The run fails after creating the
// action and before any report.
TEST_F(RunLoopTest, ADescriptionFailureEndsTheRunBeforeExecution) {
  ASSERT_TRUE(Load("<ActionDescString/><Action name=\"Insall\"><Step id=\"1\"/></Action>"));
  EXPECT_EQ(0, Run());
  EXPECT_EQ(kErrNoTemplate, result_);
  EXPECT_TRUE(seen_.calls.empty());
  EXPECT_EQ((std::vector<std::string>{"create:1"}), gLog);
}

// With no callback every failure passes. The run's result is the last action's, and it answers 1
// only when that result is kOk.
TEST_F(RunLoopTest, WithoutACallbackFailuresPassAndTheLastResultCounts) {
  struct Case {
    const char* elements;
    ResultCode result;
  } cases[] = {
      {"<Step id=\"1\" result=\"5\"/><Step id=\"2\"/>", kOk},
      {"<Step id=\"1\"/><Step id=\"2\" result=\"5\"/>", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elements);
    gLog.clear();
    ASSERT_TRUE(LoadInstallList(c.elements));
    EXPECT_EQ(c.result == kOk ? 1 : 0, Run(false));
    EXPECT_EQ(c.result, result_);
    EXPECT_EQ("execute:2", gLog.back());
  }
}

// Every row fails before creating anything: no template section, no list for the mode, only the
// install list while uninstalling, and launcher mode, which does not run the install list.
TEST_F(RunLoopTest, MissingSectionsAndListsAreNotFound) {
  struct Case {
    const char* what;
    std::string sections;
    int32_t selector;
  } cases[] = {
      {"no descriptions", "<Action name=\"Insall\"><Step id=\"1\"/></Action>", ModeInstall},
      {"no list", kDescriptions, ModeInstall},
      {"install list only, uninstalling",
       std::string(kDescriptions) + "<Action name=\"Insall\"><Step id=\"1\"/></Action>",
       ModeUninstall},
      {"the launcher has no list",
       std::string(kDescriptions) + "<Action name=\"Insall\"><Step id=\"1\"/></Action>",
       ModeUninstallLauncher},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Load(c.sections));
    context_.listSelector = c.selector;
    EXPECT_EQ(0, Run());
    EXPECT_EQ(kErrNotFound, result_);
    EXPECT_TRUE(gLog.empty());
  }
}

// Install, repair and upgrade run "Insall" and then "Install Finish"; uninstall runs "Uninstall"
// and then "Uninstall Finish". RunFinishList takes only the parts, with no callback or bag.
TEST_F(RunLoopTest, EachModeRunsItsLists) {
  const std::string sections =
      std::string(kDescriptions) +
      "<Action name=\"Insall\"><Step id=\"1\"/></Action>"
      "<Action name=\"Install Finish\"><Step id=\"2\"/></Action>"
      "<Action name=\"Uninstall\"><Step id=\"3\"/></Action>"
      "<Action name=\"Uninstall Finish\"><Step id=\"4\"/></Action>";
  const struct {
    int32_t selector;
    const char* run;
    const char* finish;
  } cases[] = {
      {ModeInstall, "execute:1", "execute:2"},
      {ModeRepair, "execute:1", "execute:2"},
      {ModeUpgrade, "execute:1", "execute:2"},
      {ModeUninstall, "execute:3", "execute:4"},
  };
  ASSERT_TRUE(Load(sections));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selector);
    context_.listSelector = c.selector;
    gLog.clear();
    EXPECT_EQ(1, Run());
    EXPECT_EQ(c.run, gLog.back());
    EXPECT_EQ(1, RunFinishList(Parts()));
    EXPECT_EQ(c.finish, gLog.back());
    EXPECT_EQ(c.selector, context_.listSelector);  // the selector stays the mode
  }
}

// Without rights, nothing is created and the run answers kErrGeneral after one message. The
// caption comes from ProductName and the text from IDS_NEED_ADMIN when the script has them;
// otherwise built-in defaults are used.
TEST_F(RunLoopTest, WithoutAdministratorRightsOnlyTheMessageIsShown) {
  const struct {
    const char* values;
    const wchar_t* message;
  } cases[] = {
      {"", L"Tips|The program need administrator privileges for running!"},
      {"<SetupInfo><ProductName>Key Manager</ProductName></SetupInfo><CustomString>"
       "<IDS_NEED_ADMIN><en_us>Run me as administrator</en_us></IDS_NEED_ADMIN></CustomString>",
       L"Key Manager|Run me as administrator"},
  };
  environment_.admin = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values);
    environment_.messages.clear();
    ASSERT_TRUE(Load(std::string(c.values) + kDescriptions +
                     "<Action name=\"Insall\"><Step id=\"1\"/></Action>"));
    EXPECT_EQ(0, Run());
    EXPECT_EQ(kErrGeneral, result_);
    EXPECT_EQ(std::vector<std::wstring>{c.message}, environment_.messages);
    EXPECT_TRUE(gLog.empty());
  }
}

// The finishing list needs no description templates, skips an element of unknown kind and answers
// 0 at the first failure, so step 3 is never created.
TEST_F(RunLoopTest, TheFinishingListSkipsUnknownElementsAndStopsAtAFailure) {
  ASSERT_TRUE(Load("<Action name=\"Install Finish\"><Unknown/><Step id=\"1\"/>"
                   "<Step id=\"2\" result=\"9\"/><Step id=\"3\"/></Action>"));
  EXPECT_EQ(0, RunFinishList(Parts()));
  EXPECT_EQ((std::vector<std::string>{"create:1", "execute:1", "create:2", "execute:2"}), gLog);

  gLog.clear();
  gCancelFlag = 1;
  EXPECT_EQ(1, RunFinishList(Parts()));  // cancelled before the first
  EXPECT_TRUE(gLog.empty());

  ASSERT_TRUE(Load(kDescriptions));
  gCancelFlag = 0;
  EXPECT_EQ(0, RunFinishList(Parts()));  // no such list
}

}  // namespace

namespace {

// The administrator's log: one line per action with its description,
// result, duration and what the run made of a failure.
TEST_F(RunLoopTest, TheLogTellsEachActionsOutcome) {
  // Each row's answers pair up before and after each execution. In the first row, the sixth answer
  // stops the run after step 3, so the list ends with the stop code, not step 3's own. The
  // attribute result="3764387848" shows up in hex as 0xE0600008.
  const struct {
    const char* what;
    const char* elements;
    std::vector<int32_t> answers;
    std::vector<std::string> lines;
  } cases[] = {
      {"a failure tolerated, one that stops",
       "<Step id=\"1\"/><Step id=\"2\" result=\"5\"/><Step id=\"3\" result=\"3764387848\"/>",
       {ProgressGoOn, ProgressGoOn, ProgressGoOn, ProgressGoOn, ProgressGoOn, ProgressStop},
       {"Action list \"Insall\": 3 actions",
        "Action 1 of 3: Step \"step 1\": 0x00000000 success, 7 ms",
        "Action 2 of 3: Step \"step 2\": 0x00000005 Windows error, 7 ms",
        "Action 2 of 3: failure tolerated: the run goes on",
        "Action 3 of 3: Step \"step 3\": 0xE0600008 item not found, 7 ms",
        "Action 3 of 3: failed: the run stops",
        "The action list ended: 0xE0603007 stopped by the progress callback"}},
      {"a repeat",
       "<Step id=\"1\" result=\"5\" failures=\"1\"/>",
       {ProgressGoOn, ProgressRepeat},
       {"Action list \"Insall\": 1 actions",
        "Action 1 of 1: Step \"step 1\": 0x00000005 Windows error, 7 ms",
        "Action 1 of 1: repeated",
        "Action 1 of 1: Step \"step 1\": 0x00000000 success, 7 ms",
        "The action list ended: 0x00000000 success"}},
      {"stopped before it ran",
       "<Step id=\"1\"/>",
       {ProgressStop},
       {"Action list \"Insall\": 1 actions", "Action 1 of 1: Step \"step 1\": stopped before it ran",
        "The action list ended: 0xE0603007 stopped by the progress callback"}},
      {"no such kind",
       "<Step id=\"1\"/><Unknown/>",
       {},
       {"Action list \"Insall\": 2 actions",
        "Action 1 of 2: Step \"step 1\": 0x00000000 success, 7 ms",
        "Action 2 of 2: Unknown is no action kind: the run stops",
        "The action list ended: 0xE0600008 item not found"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines;
    // Collects what log_ writes during this row into lines.
    log_test::Record(&log_, &lines);
    seen_ = Seen();
    seen_.answers = c.answers;
    ASSERT_TRUE(LoadInstallList(c.elements));
    (void)Run();
    EXPECT_EQ(c.lines, log_test::Texts(lines));
  }
}

// Finishing lines carry no index or description. The unknown element is skipped, and step 2's
// failure ends the list before step 3.
TEST_F(RunLoopTest, TheLogTellsEachFinishingActionsOutcome) {
  std::vector<std::string> lines;
  log_test::Record(&log_, &lines);
  ASSERT_TRUE(Load("<Action name=\"Install Finish\"><Unknown/><Step id=\"1\"/>"
                   "<Step id=\"2\" result=\"9\"/><Step id=\"3\"/></Action>"));
  EXPECT_EQ(0, RunFinishList(Parts()));
  EXPECT_EQ((std::vector<std::string>{"Finishing action Unknown is no action kind: skipped",
                                      "Finishing action Step: 0x00000000 success, 7 ms",
                                      "Finishing action Step: 0x00000009 Windows error, 7 ms, "
                                      "failed: the list stops"}),
            log_test::Texts(lines));
}

// A quiet run shows no message: not being an administrator is in the log
// and in the result.
TEST_F(RunLoopTest, WithoutAdministratorRightsAQuietRunOnlyLogs) {
  environment_.admin = false;
  for (bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "quiet" : "shown");
    std::vector<std::string> lines;
    log_test::Record(&log_, &lines);
    environment_.messages.clear();
    // Set before Run, which builds Parts anew and so passes this quiet flag on.
    quiet_ = quiet;
    ASSERT_TRUE(LoadInstallList("<Step id=\"1\"/>"));
    EXPECT_EQ(0, Run());
    EXPECT_EQ(kErrGeneral, result_);
    EXPECT_EQ(quiet ? 0u : 1u, environment_.messages.size());
    EXPECT_EQ((std::vector<std::string>{"Not running with administrator rights: no action runs",
                                        "The action list ended: 0xE0FFFFFF general failure"}),
              log_test::Texts(lines));
    EXPECT_TRUE(gLog.empty());
  }
}

}  // namespace

TEST_F(RunLoopTest, AnActionThatMayChangeAssociationsIsNoted) {
  ASSERT_TRUE(LoadInstallList("<Step id=\"1\"/><Step id=\"2\" result=\"5\"/>"));
  // No action says it may change associations, so the flag stays false. It is not reset before the
  // second run, which sets it through its failing first action.
  EXPECT_EQ(1, Run());
  EXPECT_FALSE(associationsTouched_);
  // Even a failed one: it may have done part of its work.
  ASSERT_TRUE(LoadInstallList("<Step id=\"1\" associations=\"true\" result=\"5\"/><Step id=\"2\"/>"));
  EXPECT_EQ(1, Run());
  EXPECT_TRUE(associationsTouched_);
}

// Only an action that names the extraction directory, and does not read it
// through the package alone, has every packed file written before it runs;
// once written, nothing is written again.
TEST_F(RunLoopTest, PackedFilesAreWrittenOutBeforeTheFirstActionThatReadsThem) {
  // Step 1 names another path, and step 2 names PKGROOT but reads only through the package, so
  // extraction comes just before execute:3, whose child names it. Step 4 names it too, but Serving
  // is false by then.
  CFakePackedFiles packed;
  context_.packedFiles = &packed;
  ASSERT_TRUE(LoadInstallList(
      "<Step id=\"1\" path=\"C:\\elsewhere\"/>"
      "<Step id=\"2\" path=\"C:\\PKGROOT\\a.txt\" straight=\"true\"/>"
      "<Step id=\"3\"><Child text=\"C:\\PKGROOT\\b.txt\"/></Step>"
      "<Step id=\"4\" path=\"C:\\PKGROOT\\c.txt\"/>"));
  EXPECT_EQ(1, Run(false));
  const std::vector<std::string> executions = {"execute:1", "execute:2", "extract all",
                                               "execute:3", "execute:4"};
  std::vector<std::string> seen;
  // Keeps only executions and the extraction, dropping the creation and description lines.
  for (const std::string& line : gLog) {
    if (line.rfind("execute:", 0) == 0 || line == "extract all") seen.push_back(line);
  }
  EXPECT_EQ(executions, seen);
  // Clears the pointer so context_ does not keep the address of the local packed after the test
  // body.
  context_.packedFiles = nullptr;
}
