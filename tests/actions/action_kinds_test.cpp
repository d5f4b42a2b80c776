/*
 * Runs the built-in action kinds of a default CActionFactory against real files, processes, COM
 * servers and the system directory, using helper programs and DLLs found through HelperPath.
 * KindTest feeds one element at a time through RunAsRunLoop, as the run loop would, or through
 * Describe for the description text. Attr turns wide values into escaped attributes. The tests
 * cover the kinds' descriptions and argument checks, the effect of each file and process kind, the
 * os attribute, and the file-system redirection that kinds hold off on 64-bit Windows.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "action_script.h"
#include "action_test_support.h"
#include "actions/action.h"
#include "actions/action_factory.h"
#include "base/win/system_info.h"
#include "test_env.h"

namespace {

using namespace action_test;

// Templates for the five kinds whose descriptions are checked. The remaining kinds have none here,
// which is why some runs answer kErrNoTemplate.
const char kDescriptions[] =
    "<KillProcess><en_us>End $[pname]</en_us></KillProcess>"
    "<StartProcess><en_us>Start $[src]</en_us></StartProcess>"
    "<File><en_us>Copy $[src] to $[dest]</en_us></File>"
    "<DelFile><en_us>Delete $[src]</en_us></DelFile>"
    "<DelDir><en_us>Remove $[src]</en_us></DelDir>";

// Converts the value to UTF-8 and escapes only the double quote, the ampersand and "<", which is
// enough inside a double-quoted attribute. Example: Attr("Src", L"a&b") gives ` Src="a&amp;b"`,
// including the leading space, so attributes can be concatenated directly.
std::string Attr(const char* name, const std::wstring& value) {
  std::string escaped;
  for (char c : ToUtf8(value)) {
    if (c == '"') {
      escaped += "&quot;";
    } else if (c == '&') {
      escaped += "&amp;";
    } else if (c == '<') {
      escaped += "&lt;";
    } else {
      escaped += c;
    }
  }
  return std::string(" ") + name + "=\"" + escaped + "\"";
}

// Runs one action element through the factory as the run loop does.
class KindTest : public ::testing::Test {
 protected:
  ResultCode Run(const std::string& element, std::wstring* description = nullptr) {
    return RunAsRunLoop(&factory_, element, kDescriptions, description);
  }

  // Answers the description text, "<no action>" when the factory knows no kind for the element, or
  // the failing result code in angle brackets.
  std::wstring Describe(const std::string& element) {
    ActionScript script(element, kDescriptions);
    std::unique_ptr<CAction> action(factory_.CreateAction(script.Action(0)));
    if (!action) return L"<no action>";
    CDualString text;
    const ResultCode result = action->Describe(script.Descriptions(), nullptr, &text);
    return result == kOk ? text.WideString() : L"<" + std::to_wstring(result) + L">";
  }

  // Default-constructed, unlike the CActionFactory::Empty factories, so it already holds the
  // built-in kinds.
  CActionFactory factory_;
  TempDir temp_;
};

TEST_F(KindTest, FactoryKnowsTheBuiltKindsByExactName) {
  const char* const kinds[] = {"KillProcess",    "StartProcess",   "File",
                               "DelFile",        "DelDir",         "CreateShortcut",
                               "AddRegister",    "RunRegFile",     "DelRegister",
                               "AddTrustedSite", "DelTrustedSite", "RegCertFile",
                               "UnRegCert",      "SetAppTaskScheduler"};
  // Exactly these fourteen kinds are registered, and each creates an action whose KindName is the
  // name it was registered under.
  EXPECT_EQ(sizeof kinds / sizeof kinds[0], factory_.KindCount());
  for (const char* kind : kinds) {
    ActionScript script(std::string("<") + kind + "/>", kDescriptions);
    std::unique_ptr<CAction> action(factory_.CreateAction(script.Action(0)));
    ASSERT_TRUE(action) << kind;
    EXPECT_STREQ(kind, action->KindName());
  }
  // Kind names are matched case-sensitively, so "file" and "createShortcut" give no action even
  // with valid attributes.
  for (const char* element : {"<file Src=\"a\" Dest=\"b\"/>", "<createShortcut/>", "<Unknown/>"}) {
    ActionScript script(element, kDescriptions);
    ASSERT_TRUE(script.IsLoaded());
    EXPECT_EQ(nullptr, factory_.CreateAction(script.Action(0))) << element;
  }
}

TEST_F(KindTest, Descriptions) {
  // The expected texts show each kind's option rendering. KillProcess prefers Name over Pid.
  // StartProcess always adds Silent and Wait, which default to true, and writes "FALSE" in lower
  // case. File appends Register and CmpVer with no separating space. DelDir shows CheckIsEmpty
  // only when it is true, which is its default.
  struct {
    const char* element;
    const wchar_t* expected;
  } const cases[] = {
      {"<KillProcess Name=\"a.exe\"/>", L"End a.exe"},
      {"<KillProcess Pid=\"1234\"/>", L"End 1234"},
      {"<KillProcess Name=\"a.exe\" Pid=\"1234\"/>", L"End a.exe"},
      {"<StartProcess Src=\"C:\\p.exe\"/>", L"Start C:\\p.exe Silent=\"true\" Wait=\"true\""},
      {"<StartProcess Src=\"p.exe\" CmdLine=\"-x 1\" Silent=\"false\" Wait=\"FALSE\"/>",
       L"Start p.exe CmdLine=\"-x 1\" Silent=\"false\" Wait=\"false\""},
      {"<File Src=\"s\" Dest=\"d\"/>", L"Copy s to d"},
      {"<File Src=\"s\" Dest=\"d\" Register=\"true\" CmpVer=\"true\"/>",
       L"Copy s to dRegister=\"True\"CmpVer=\"True\""},
      {"<File Src=\"s\" Dest=\"d\" CmpVer=\"true\"/>", L"Copy s to dCmpVer=\"True\""},
      {"<DelFile Src=\"f\"/>", L"Delete f"},
      {"<DelFile Src=\"f\" Unregister=\"true\"/>", L"Delete f UnRegister=\"True\""},
      {"<DelDir Src=\"d\"/>", L"Remove d CheckIsEmpty=\"True\""},
      {"<DelDir Src=\"d\" CheckIsEmpty=\"false\"/>", L"Remove d"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, Describe(c.element)) << c.element;
}

TEST_F(KindTest, KillProcessNeedsANameOrAPid) {
  std::wstring description = L"untouched";
  // With neither a name nor a pid, and a Pid of 0 counts as none, the run stops at kErrNoTemplate.
  // An empty Name alongside a pid is kErrInvalidArg.
  EXPECT_EQ(kErrNoTemplate, Run("<KillProcess/>", &description));
  EXPECT_EQ(kErrNoTemplate, Run("<KillProcess Pid=\"0\"/>"));
  EXPECT_EQ(kErrInvalidArg, Run("<KillProcess Name=\"\" Pid=\"12\"/>"));
}

TEST_F(KindTest, KillProcessByNameAndByPid) {
  // A copy of the probe under a unique name, so killing by name ends only this test's process.
  const std::wstring name = UniqueName(L"kind_kill") + L".exe";
  const std::wstring path = temp_ / name;
  ASSERT_TRUE(CopyTo(HelperPath(L"action_probe.exe"), path));
  Probe byName, byPid;
  ASSERT_TRUE(byName.StartWaiting(path));
  EXPECT_EQ(kOk, Run("<KillProcess" + Attr("Name", name) + "/>"));
  EXPECT_TRUE(byName.HasEnded(kPatience));

  ASSERT_TRUE(byPid.StartWaiting(path));
  EXPECT_EQ(kOk, Run("<KillProcess Pid=\"" + std::to_string(byPid.Id()) + "\"/>"));
  EXPECT_TRUE(byPid.HasEnded(kPatience));
}

TEST_F(KindTest, StartProcessWaitsHiddenByDefault) {
  const std::wstring record = temp_ / L"record.txt";
  EXPECT_EQ(kOk, Run("<StartProcess" + Attr("Src", HelperPath(L"action_probe.exe")) +
                     Attr("CmdLine", L"record \"" + record + L"\" x") + "/>"));
  // Reading the record straight after Run relies on StartProcess waiting by default. The text
  // holds the window state the probe recorded and its last argument.
  EXPECT_EQ(L"hidden|x", ReadWideText(record));
}

TEST_F(KindTest, StartProcessWithoutWaitReturnsWhileTheProgramRuns) {
  NamedEvent go, done;
  EXPECT_EQ(kOk, Run("<StartProcess" + Attr("Src", HelperPath(L"action_probe.exe")) +
                     Attr("CmdLine", L"block " + go.Name() + L" " + done.Name()) +
                     " Wait=\"false\"/>"));
  // The probe blocks until go is set, so done being unset when Run returns shows that Wait="false"
  // did not wait.
  EXPECT_FALSE(done.WaitSet(0));
  ::SetEvent(go.Get());
  EXPECT_TRUE(done.WaitSet(kPatience));
}

TEST_F(KindTest, StartProcessOfAMissingFileAnswersTheShellError) {
  // A missing program answers the shell's own error. An empty Src is refused before anything is
  // started.
  EXPECT_EQ(kWinErrFileNotFound, Run("<StartProcess" + Attr("Src", temp_ / L"none.exe") + "/>"));
  EXPECT_EQ(kErrInvalidArg, Run("<StartProcess Src=\"\"/>"));
}

TEST_F(KindTest, FileCopiesIntoDirectoriesWithPoints) {
  // Neither directory exists beforehand. The copy must create "App 1.0" and "v2.3" as directories
  // even though their names contain points.
  const std::wstring dest = temp_ / L"App 1.0\\v2.3\\x.dll";
  EXPECT_EQ(kOk, Run("<File" + Attr("Src", HelperPath(L"no_version.dll")) + Attr("Dest", dest) +
                     "/>"));
  EXPECT_TRUE(ReadFileBytes(HelperPath(L"no_version.dll")) == ReadFileBytes(dest));
}

TEST_F(KindTest, FileComparesVersions) {
  const std::wstring dest = temp_ / L"v.dll";
  ASSERT_TRUE(CopyTo(HelperPath(L"version_1_0_0_10.dll"), dest));
  const std::string older = "<File" + Attr("Src", HelperPath(L"version_1_0_0_9.dll")) +
                            Attr("Dest", dest);
  EXPECT_EQ(kOk, Run(older + " CmpVer=\"true\"/>"));
  EXPECT_TRUE(ReadFileBytes(HelperPath(L"version_1_0_0_10.dll")) == ReadFileBytes(dest));
  EXPECT_EQ(kOk, Run(older + "/>"));
  EXPECT_TRUE(ReadFileBytes(HelperPath(L"version_1_0_0_9.dll")) == ReadFileBytes(dest));
}

TEST_F(KindTest, FileCopiesADirectoryWithStar) {
  const std::wstring source = temp_ / L"pkg";
  ::CreateDirectoryW(source.c_str(), nullptr);
  ::CreateDirectoryW((source + L"\\sub").c_str(), nullptr);
  ASSERT_TRUE(WriteFileBytes(source + L"\\a.txt", "a"));
  ASSERT_TRUE(WriteFileBytes(source + L"\\sub\\b.txt", "b"));
  const std::wstring dest = temp_ / L"app.d\\inner";
  // A trailing \* on both source and destination copies the directory's contents, subdirectories
  // included, and creates the destination "app.d\inner" on the way.
  EXPECT_EQ(kOk, Run("<File" + Attr("Src", source + L"\\*") + Attr("Dest", dest + L"\\*") + "/>"));
  EXPECT_EQ("a", ReadFileBytes(dest + L"\\a.txt"));
  EXPECT_EQ("b", ReadFileBytes(dest + L"\\sub\\b.txt"));
}

TEST_F(KindTest, FileRegistersTheCopiedServer) {
  const std::wstring dest = temp_ / (UniqueName(L"server") + L".dll");
  EXPECT_EQ(kOk, Run("<File" + Attr("Src", HelperPath(L"com_server32.dll")) + Attr("Dest", dest) +
                     " Register=\"true\"/>"));
  EXPECT_TRUE(WaitForRegistration(dest, L"registered32"));
}

// "os64": only on 64-bit Windows, and then through the 64-bit registrar.
TEST_F(KindTest, FileForOs64) {
  const std::wstring dest = temp_ / (UniqueName(L"server64") + L".dll");
  EXPECT_EQ(kOk, Run("<File" + Attr("Src", HelperPath(L"com_server64.dll")) + Attr("Dest", dest) +
                     " Register=\"true\" os=\"os64\"/>"));
  // On 64-bit Windows the os64 copy is made and registered through the 64-bit registrar. Elsewhere
  // the action is skipped, yet the run still answers kOk, and nothing is copied.
  if (test_env::InWin64Prefix()) {
    EXPECT_TRUE(WaitForRegistration(dest, L"registered64"));
  } else {
    EXPECT_FALSE(FileExists(dest));
  }
  // Any other spelling means any Windows.
  const std::wstring other = temp_ / L"other.dll";
  EXPECT_EQ(kOk, Run("<File" + Attr("Src", HelperPath(L"no_version.dll")) + Attr("Dest", other) +
                     " os=\"OS64\"/>"));
  EXPECT_TRUE(FileExists(other));
}

TEST_F(KindTest, DelFile) {
  const std::wstring file = temp_ / L"gone.txt";
  ASSERT_TRUE(WriteFileBytes(file, "x"));
  EXPECT_EQ(kOk, Run("<DelFile" + Attr("Src", file) + "/>"));
  EXPECT_FALSE(FileExists(file));
  // Deleting a file that is already gone still answers kOk. A directory given as Src is refused
  // with kErrInvalidArg.
  EXPECT_EQ(kOk, Run("<DelFile" + Attr("Src", file) + "/>"));
  EXPECT_EQ(kErrInvalidArg, Run("<DelFile" + Attr("Src", temp_.Path()) + "/>"));

  // The probe keeps this file open. DelFile still answers kOk and leaves the file pending a
  // rename.
  const std::wstring held = temp_ / UniqueName(L"held") + L".txt";
  ASSERT_TRUE(WriteFileBytes(held, "x"));
  NamedEvent ready;
  Probe holder;
  ASSERT_TRUE(holder.Start(HelperPath(L"action_probe.exe"),
                           L"hold \"" + held + L"\" " + ready.Name(), &ready));
  EXPECT_EQ(kOk, Run("<DelFile" + Attr("Src", held) + "/>"));
  EXPECT_TRUE(IsPendingRename(held));
}

TEST_F(KindTest, DelFileUnregistersBeforeDeleting) {
  const std::wstring server = temp_ / (UniqueName(L"server") + L".dll");
  ASSERT_TRUE(CopyTo(HelperPath(L"com_server32.dll"), server));
  // Unregister runs before the file is deleted, because the server must still exist for it to be
  // unregistered.
  EXPECT_EQ(kOk, Run("<DelFile" + Attr("Src", server) + " Unregister=\"true\"/>"));
  EXPECT_TRUE(WaitForRegistration(server, L"unregistered32"));
  EXPECT_FALSE(FileExists(server));

  // A file that is no server cannot be unregistered; it is deleted anyway.
  const std::wstring plain = temp_ / L"plain.txt";
  ASSERT_TRUE(WriteFileBytes(plain, "not a server"));
  EXPECT_EQ(kOk, Run("<DelFile" + Attr("Src", plain) + " Unregister=\"true\"/>"));
  EXPECT_FALSE(FileExists(plain));
}

TEST_F(KindTest, DelFileForOs64OnlyOn64BitWindows) {
  const std::wstring file = temp_ / L"only64.txt";
  ASSERT_TRUE(WriteFileBytes(file, "x"));
  EXPECT_EQ(kOk, Run("<DelFile" + Attr("Src", file) + " os=\"os64\"/>"));
  // On 64-bit Windows the file is deleted. Elsewhere it remains and the run still answers kOk.
  EXPECT_EQ(!test_env::InWin64Prefix(), FileExists(file));
}

TEST_F(KindTest, DelDirChecksForEmptinessByDefault) {
  const std::wstring full = temp_ / L"full.dir";
  ::CreateDirectoryW(full.c_str(), nullptr);
  ASSERT_TRUE(WriteFileBytes(full + L"\\f.txt", "x"));
  // Under the default emptiness check, a non-empty directory is kept, and the run still answers
  // kOk.
  EXPECT_EQ(kOk, Run("<DelDir" + Attr("Src", full) + "/>"));
  EXPECT_TRUE(DirectoryExists(full));
  EXPECT_EQ(kOk, Run("<DelDir" + Attr("Src", full) + " CheckIsEmpty=\"false\"/>"));
  EXPECT_FALSE(DirectoryExists(full));

  const std::wstring empty = temp_ / L"empty";
  ::CreateDirectoryW(empty.c_str(), nullptr);
  EXPECT_EQ(kOk, Run("<DelDir" + Attr("Src", empty) + "/>"));
  EXPECT_FALSE(DirectoryExists(empty));
  // A missing directory answers kOk whichever way CheckIsEmpty is set.
  for (const char* check : {"true", "false"}) {
    EXPECT_EQ(kOk, Run("<DelDir" + Attr("Src", temp_ / L"missing") + " CheckIsEmpty=\"" + check +
                       "\"/>"));
  }
}

// A tree whose directory fits a path but holds a file whose path does not,
// directly or one level down: what fits goes, and the file left behind is
// reported rather than passed over.
TEST_F(KindTest, DelDirReportsAChildPathTooLongForItsBuffer) {
  const std::wstring longName = std::wstring(100, L'f') + L".txt";
  for (const wchar_t* level : {L"", L"\\sub"}) {
    SCOPED_TRACE(testing::Message() << "below \"" << level << "\"");
    // The same root is used on both passes, which is why the end of each pass removes everything
    // it made.
    const std::wstring root = temp_ / std::wstring(150, L'd');
    const std::wstring parent = root + level;
    ::CreateDirectoryW(root.c_str(), nullptr);
    ::CreateDirectoryW(parent.c_str(), nullptr);
    const std::wstring tooLong = L"\\\\?\\" + parent + L"\\" + longName;
    ASSERT_GT(tooLong.size() - 4, 259u);
    ASSERT_TRUE(WriteFileBytes(tooLong, "x"));
    ASSERT_TRUE(WriteFileBytes(root + L"\\short.txt", "x"));

    // kErrBufferTooSmall rather than success: short.txt is deleted, the file too long for its path
    // buffer stays, and so the directory survives.
    EXPECT_EQ(kErrBufferTooSmall, Run("<DelDir" + Attr("Src", root) + " CheckIsEmpty=\"false\"/>"));
    EXPECT_TRUE(FileExists(tooLong));
    EXPECT_FALSE(FileExists(root + L"\\short.txt"));

    // Removes by hand what DelDir could not, so the next pass starts from an empty temp directory.
    ASSERT_TRUE(::DeleteFileW(tooLong.c_str()));
    ::RemoveDirectoryW(parent.c_str());
    ::RemoveDirectoryW(root.c_str());
  }
}

// On 64-bit Windows the kinds that work with paths of the system's own
// directories (and the registry kinds) hold file-system redirection off for
// as long as they live; the others leave it alone. Once each is gone it is on
// again. Each element lets Execute do its work without side effects.
TEST_F(KindTest, RedirectionIsOffWhileTheKindsThatNeedItLive) {
  // Each element is chosen to fail harmlessly, through a missing source, a Root of "none" or a
  // nonexistent process name. Execute therefore touches nothing, and only the redirection state is
  // observed.
  const bool win64 = test_env::InWin64Prefix();
  const std::wstring source = temp_ / L"source.txt";
  ASSERT_TRUE(WriteFileBytes(source, "x"));
  const std::string missing = Attr("Src", temp_ / L"missing");
  const struct {
    const char* kind;
    std::string element;
    bool switchesOff;
  } cases[] = {
      {"KillProcess", "<KillProcess" + Attr("Name", UniqueName(L"none") + L".exe") + "/>", true},
      {"StartProcess", "<StartProcess" + missing + "/>", false},
      {"File", "<File" + Attr("Src", source) + Attr("Dest", temp_ / L"copy.txt") + "/>", true},
      {"DelFile", "<DelFile" + missing + "/>", true},
      {"DelDir", "<DelDir" + missing + "/>", true},
      {"AddRegister",
       "<AddRegister Root=\"none\" SubKey=\"x\" ValueType=\"REG_SZ\" ValueData=\"x\"/>", true},
      // Meant for the other bitness, so that no editor runs.
      {"RunRegFile", "<RunRegFile" + missing + (win64 ? "" : " os=\"os64\"") + "/>", true},
      {"DelRegister", "<DelRegister Root=\"none\" SubKey=\"x\"/>", true},
      {"RegCertFile", "<RegCertFile" + missing + "/>", false},
      {"UnRegCert", "<UnRegCert/>", false},
  };
  ASSERT_FALSE(FileSystemRedirectionIsOff());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ActionScript script(c.element, kDescriptions);
    ASSERT_TRUE(script.IsLoaded());
    {
      std::unique_ptr<CAction> action(factory_.CreateAction(script.Action(0)));
      ASSERT_NE(nullptr, action);
      ASSERT_STREQ(c.kind, action->KindName());
      // Redirection is already off once the action is created, so it is held for the action's
      // whole lifetime rather than only during Execute.
      EXPECT_EQ(win64 && c.switchesOff, FileSystemRedirectionIsOff()) << "once created";
      (void)action->Execute(nullptr);
      EXPECT_EQ(win64 && c.switchesOff, FileSystemRedirectionIsOff()) << "after Execute";
    }
    // Leaving the scope destroys the action, which must turn redirection back on before the next
    // case runs.
    EXPECT_FALSE(FileSystemRedirectionIsOff()) << "once destroyed";
  }
}

bool ExistsInNativeSystemDirectory(const std::wstring& path, bool directory) {
  // With redirection switched off, System32 names the 64-bit system directory. Redirection is
  // switched back on before the function returns.
  SetWow64FsRedirection(true);
  const bool exists = directory ? DirectoryExists(path) : FileExists(path);
  SetWow64FsRedirection(false);
  return exists;
}

// What the file kinds do to a path in System32 happens in the 64-bit system
// directory, not in the 32-bit one that a 32-bit program sees by that name.
TEST_F(KindTest, FileKindsWorkInThe64BitSystemDirectory) {
  if (!test_env::InWin64Prefix()) GTEST_SKIP() << "only 64-bit Windows redirects";
  wchar_t windows[MAX_PATH] = {};
  ASSERT_NE(0u, ::GetWindowsDirectoryW(windows, MAX_PATH));
  const std::wstring file = std::wstring(windows) + L"\\System32\\" + UniqueName(L"kind") + L".txt";
  const std::wstring source = temp_ / L"source.txt";
  ASSERT_TRUE(WriteFileBytes(source, "x"));

  EXPECT_EQ(kOk, Run("<File" + Attr("Src", source) + Attr("Dest", file) + "/>"));
  EXPECT_TRUE(ExistsInNativeSystemDirectory(file, false));
  // With redirection on, this test program sees SysWOW64 under that name, so a false result shows
  // the copy did not land there.
  EXPECT_FALSE(FileExists(file)) << "copied into SysWOW64";
  EXPECT_EQ(kOk, Run("<DelFile" + Attr("Src", file) + "/>"));
  EXPECT_FALSE(ExistsInNativeSystemDirectory(file, false));

  const std::wstring directory = std::wstring(windows) + L"\\System32\\" + UniqueName(L"kind");
  SetWow64FsRedirection(true);
  // Created with redirection off, so the directory exists only in the 64-bit System32 that DelDir
  // must reach.
  const bool created = ::CreateDirectoryW(directory.c_str(), nullptr);
  SetWow64FsRedirection(false);
  ASSERT_TRUE(created);
  EXPECT_EQ(kOk, Run("<DelDir" + Attr("Src", directory) + "/>"));
  EXPECT_FALSE(ExistsInNativeSystemDirectory(directory, true));
}

}  // namespace
