#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "action_script.h"
#include "action_test_support.h"
#include "actions/action_factory.h"
#include "actions/shortcut/win/shortcut_file.h"
#include "base/win/com_ptr.h"
#include "base/win/system_info.h"
#include "com_test_support.h"
#include "test_env.h"

namespace {

using namespace action_test;

const char kDescriptions[] = "<CreateShortcut><en_us>Link $[path]</en_us></CreateShortcut>";

// An attribute whose value needs no XML escaping.
std::string Attr(const char* name, const std::wstring& value) {
  // The leading space lets several calls be joined directly; Attr("Name", L"Tool") gives
  // Name="Tool".
  return std::string(" ") + name + "=\"" + ToUtf8(value) + "\"";
}

// What a saved shortcut holds, read back through the shell's link object.
struct LinkContents {
  std::wstring target;
  std::wstring workingDirectory;
  std::wstring arguments;
  std::wstring iconFile;
  // -1 marks an icon index or show command that ReadLink has not filled.
  int iconIndex = -1;
  int showCommand = -1;
};

// Where a shell link file keeps its show command: the header's 32-bit field
// after the size, class id, flags, attributes, three times, file size, icon
// index (the shell link binary format).
constexpr size_t kShowCommandOffset = 0x3C;

bool ReadLink(const std::wstring& file, LinkContents* contents) {
  // COM is joined here for the read alone, apart from anything the action did.
  ScopedCoInitialize com;
  ComPtr<IShellLinkW> link;
  ComPtr<IPersistFile> persist;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                link.ReceiveVoid())) ||
      FAILED(link.As(&persist)) || FAILED(persist->Load(file.c_str(), STGM_READ)))
    return false;
  wchar_t text[MAX_PATH] = {};
  // SLGP_RAWPATH returns the stored path without expanding environment strings.
  link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH);
  contents->target = text;
  // Cleared before each getter, so a getter that writes nothing leaves empty text rather than the
  // previous field.
  text[0] = 0;
  link->GetWorkingDirectory(text, MAX_PATH);
  contents->workingDirectory = text;
  text[0] = 0;
  link->GetArguments(text, MAX_PATH);
  contents->arguments = text;
  text[0] = 0;
  link->GetIconLocation(text, MAX_PATH, &contents->iconIndex);
  contents->iconFile = text;
  // Read from the file's header: Wine's link object answers SW_SHOWNORMAL
  // after a load, whatever the file holds (see the README).
  const std::string bytes = ReadFileBytes(file);
  // A file too short to hold the show command field cannot be read, so the whole read fails.
  if (bytes.size() < kShowCommandOffset + sizeof(uint32_t)) return false;
  uint32_t showCommand = 0;
  std::memcpy(&showCommand, bytes.data() + kShowCommandOffset, sizeof showCommand);
  contents->showCommand = static_cast<int>(showCommand);
  return true;
}

// Runs CreateShortcut elements through the factory as the run loop does.
class ShortcutTest : public testing::Test {
 protected:
  // target_ is built from temp_, which works only because temp_ is declared before target_ and so
  // is constructed first.
  ShortcutTest() : target_(temp_ / L"bin\\tool.exe") {
    ::CreateDirectoryW((temp_ / L"bin").c_str(), nullptr);
    // "MZ" is only content; the file just has to exist as the link's target.
    EXPECT_TRUE(WriteFileBytes(target_, "MZ"));
  }

  ResultCode Run(const std::string& element, std::wstring* description = nullptr) {
    return RunAsRunLoop(&factory_, element, kDescriptions, description);
  }
  // A shortcut to the target in root\sub.
  ResultCode Make(const std::wstring& root, const std::wstring& sub, const std::wstring& name,
                  const std::string& extra = "") {
    // SubDirName is left out entirely when sub is empty, which is the case where the shortcut goes
    // straight into RootPath.
    return Run("<CreateShortcut" + Attr("RootPath", root) + Attr("Name", name) +
               Attr("Src", target_) + (sub.empty() ? "" : Attr("SubDirName", sub)) + extra +
               "/>");
  }

  CActionFactory factory_;
  TempDir temp_;
  std::wstring target_;
};

// RootPath, SubDirName and Name are joined with backslashes as given: an absent SubDirName leaves
// a double backslash, and no .lnk is added to Name.
TEST_F(ShortcutTest, DescriptionShowsThePathAsTheScriptNamesIt) {
  struct {
    const char* element;
    const wchar_t* expected;
  } const cases[] = {
      {"<CreateShortcut RootPath=\"C:\\Menu\" SubDirName=\"App 1.0\" Name=\"Tool\" Src=\"t\"/>",
       L"Link C:\\Menu\\App 1.0\\Tool"},
      {"<CreateShortcut RootPath=\"C:\\Desk\" Name=\"Tool.LNK\" Src=\"t\"/>",
       L"Link C:\\Desk\\\\Tool.LNK"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, DescriptionOf(&factory_, c.element, kDescriptions)) << c.element;
  }
}

// A missing RootPath, Name or Src answers kErrNoAttribute; one that is present but empty answers
// kErrInvalidArg.
TEST_F(ShortcutTest, AttributesFollowTheConventions) {
  struct {
    const char* element;
    ResultCode expected;
  } const cases[] = {
      {"<CreateShortcut Name=\"n\" Src=\"s\"/>", kErrNoAttribute},
      {"<CreateShortcut RootPath=\"C:\\r\" Src=\"s\"/>", kErrNoAttribute},
      {"<CreateShortcut RootPath=\"C:\\r\" Name=\"n\"/>", kErrNoAttribute},
      {"<CreateShortcut RootPath=\"\" Name=\"n\" Src=\"s\"/>", kErrInvalidArg},
      {"<CreateShortcut RootPath=\"C:\\r\" Name=\"\" Src=\"s\"/>", kErrInvalidArg},
      {"<CreateShortcut RootPath=\"C:\\r\" Name=\"n\" Src=\"\"/>", kErrInvalidArg},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element);
    EXPECT_EQ(c.expected, Run(c.element));
  }
}

// .lnk in any case is kept as written; any other ending, such as .txt or the ".0" of a version,
// stays part of the name and gets .lnk appended.
TEST_F(ShortcutTest, NamesGetTheLinkExtensionOnlyWhenTheyLackIt) {
  struct {
    const wchar_t* name;
    const wchar_t* file;
  } const cases[] = {
      {L"Plain", L"Plain.lnk"},
      {L"Upper.LNK", L"Upper.LNK"},
      {L"Mixed.Lnk", L"Mixed.Lnk"},
      {L"Tool 2.0", L"Tool 2.0.lnk"},
      {L"notes.txt", L"notes.txt.lnk"},
  };
  const std::wstring root = temp_ / L"names";
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name));
    ASSERT_EQ(kOk, Make(root, L"", c.name));
    WIN32_FIND_DATAW found = {};
    // FindFirstFileW reports the name as stored on disk, so the extension's case is compared
    // exactly.
    ScopedFindHandle find(::FindFirstFileW((root + L"\\" + c.file).c_str(), &found));
    ASSERT_TRUE(find);
    EXPECT_EQ(std::wstring(c.file), found.cFileName) << "and not with another extension";
    // Nor may a doubled extension have been written.
    EXPECT_FALSE(FileExists(root + L"\\" + c.file + L".lnk"));
  }
}

// Points anywhere in the folder path are ordinary characters; without
// SubDirName the shortcut goes straight into RootPath.
TEST_F(ShortcutTest, FoldersAreCreatedWithOrWithoutSubfolder) {
  struct {
    const wchar_t* root;
    const wchar_t* sub;
    const wchar_t* file;
  } const cases[] = {
      {L"Start Menu", L"", L"Start Menu\\Tool.lnk"},
      {L"Programs", L"App 1.0", L"Programs\\App 1.0\\Tool.lnk"},
      {L"first.last\\Desktop", L"", L"first.last\\Desktop\\Tool.lnk"},
      {L"first.last\\Menu", L"Vendor\\App 2.1", L"first.last\\Menu\\Vendor\\App 2.1\\Tool.lnk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.file));
    ASSERT_EQ(kOk, Make(temp_ / c.root, c.sub, L"Tool"));
    EXPECT_TRUE(FileExists(temp_ / c.file));
  }
}

// By default the working directory is the target's folder, the icon is the target itself at index
// 0, and the show command is SW_SHOW. Index without Icon keeps the target as the icon file. The
// &quot; entities in CmdLine are decoded before the arguments are stored.
TEST_F(ShortcutTest, SavedLinkHoldsWhatTheElementSays) {
  const std::wstring icons = temp_ / L"icons.dll";
  struct {
    const char* name;
    std::string extra;
    LinkContents expected;
  } const cases[] = {
      {"defaults", "", {target_, temp_ / L"bin", L"", target_, 0, SW_SHOW}},
      {"icon, index and arguments",
       Attr("Icon", icons) + " Index=\"3\" CmdLine=\"-x &quot;a b&quot;\"",
       {target_, temp_ / L"bin", L"-x \"a b\"", icons, 3, SW_SHOW}},
      {"index without icon", " Index=\"2\"", {target_, temp_ / L"bin", L"", target_, 2, SW_SHOW}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case name becomes the shortcut's file name, so each case writes its own link.
    const std::wstring name = FromUtf8(c.name);
    ASSERT_EQ(kOk, Make(temp_ / L"links", L"", name, c.extra));
    LinkContents read;
    ASSERT_TRUE(ReadLink(temp_ / (L"links\\" + name + L".lnk"), &read));
    EXPECT_EQ(c.expected.target, read.target);
    EXPECT_EQ(c.expected.workingDirectory, read.workingDirectory);
    EXPECT_EQ(c.expected.arguments, read.arguments);
    EXPECT_EQ(c.expected.iconFile, read.iconFile);
    EXPECT_EQ(c.expected.iconIndex, read.iconIndex);
    EXPECT_EQ(c.expected.showCommand, read.showCommand);
  }
}

TEST_F(ShortcutTest, TargetWithoutFolderIsItsOwnWorkingDirectory) {
  ASSERT_EQ(kOk, Run("<CreateShortcut" + Attr("RootPath", temp_ / L"bare") +
                     " Name=\"Pad\" Src=\"notepad.exe\"/>"));
  LinkContents read;
  ASSERT_TRUE(ReadLink(temp_ / L"bare\\Pad.lnk", &read));
  // A Src without a folder becomes the working directory itself, unchanged.
  EXPECT_EQ(L"notepad.exe", read.workingDirectory);
}

TEST_F(ShortcutTest, AnExistingShortcutIsOverwritten) {
  const std::wstring other = temp_ / L"bin\\other.exe";
  ASSERT_TRUE(WriteFileBytes(other, "MZ"));
  const std::wstring root = temp_ / L"again";
  ASSERT_EQ(kOk, Make(root, L"", L"Tool", " CmdLine=\"first\""));
  // Name with .lnk addresses the same file as "Tool"; the new save replaces the whole link, so the
  // earlier arguments are gone.
  ASSERT_EQ(kOk, Run("<CreateShortcut" + Attr("RootPath", root) + " Name=\"Tool.lnk\"" +
                     Attr("Src", other) + "/>"));
  LinkContents read;
  ASSERT_TRUE(ReadLink(root + L"\\Tool.lnk", &read));
  EXPECT_EQ(other, read.target);
  EXPECT_EQ(L"", read.arguments);
}

// The COM code of a save that fails is the action's result, and no shortcut
// is claimed.
TEST_F(ShortcutTest, FailedSaveAnswersItsCode) {
  const std::wstring root = temp_ / L"fails";
  ::CreateDirectoryW(root.c_str(), nullptr);
  // A directory of the shortcut's name cannot be written as a file.
  ::CreateDirectoryW((root + L"\\Dir.lnk").c_str(), nullptr);
  // Another handle that shares nothing.
  ASSERT_TRUE(WriteFileBytes(root + L"\\Held.lnk", "held"));
  // Share mode 0 refuses any other open of the file while held exists.
  ScopedHandle held(::CreateFileW((root + L"\\Held.lnk").c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held);
  // A read-only file: the save answers what opening it for writing answers
  // here (Wine lets root write it, see the README).
  const std::wstring readOnly = root + L"\\ReadOnly.lnk";
  ASSERT_TRUE(WriteFileBytes(readOnly, "kept"));
  ASSERT_TRUE(::SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  ScopedHandle writable(::CreateFileW(readOnly.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      0, nullptr));
  // The expected code is taken from what opening the file for writing answers on this system, as
  // an HRESULT, or kOk when the open succeeds.
  const ResultCode readOnlyAnswer =
      writable ? kOk : static_cast<ResultCode>(HRESULT_FROM_WIN32(::GetLastError()));
  writable.Reset();

  struct {
    const wchar_t* name;
    ResultCode expected;
  } const cases[] = {
      {L"Dir", static_cast<ResultCode>(E_ACCESSDENIED)},
      {L"Held", static_cast<ResultCode>(HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION))},
      {L"ReadOnly", readOnlyAnswer},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name));
    EXPECT_EQ(c.expected, Make(root, L"", c.name));
  }
  // The failed saves must leave the directory in place and the held file's text unchanged.
  EXPECT_TRUE(DirectoryExists(root + L"\\Dir.lnk"));
  held.Reset();
  EXPECT_EQ("held", ReadFileBytes(root + L"\\Held.lnk"));
  ::SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(ShortcutTest, FolderThatCannotBeCreatedAnswersItsCode) {
  ASSERT_TRUE(WriteFileBytes(temp_ / L"file.txt", "x"));
  // A regular file on the path makes the folder fail with path not found, whether it sits in
  // RootPath or in SubDirName.
  EXPECT_EQ(kWinErrPathNotFound, Make(temp_ / L"file.txt\\under", L"", L"Tool"));
  EXPECT_EQ(kWinErrPathNotFound, Make(temp_.Path(), L"file.txt\\under", L"Tool"));
  // "C:" and "\" make a folder path too short to create.
  EXPECT_EQ(kErrInvalidArg, Run("<CreateShortcut RootPath=\"C:\" Name=\"n\" Src=\"s\"/>"));
}

TEST_F(ShortcutTest, FailureToCreateTheLinkObjectIsReported) {
  com_test::FailingSource failing(REGDB_E_CLASSNOTREG);
  const std::wstring root = temp_ / L"nolink";
  // Root, an empty subfolder, the name and the target, with the remaining fields empty or zero.
  const ShortcutRequest request = {root.c_str(), L"", L"Tool", target_.c_str(), L"", 0, L""};
  // FailingSource makes creating the link object fail with REGDB_E_CLASSNOTREG, and that code must
  // come back unchanged as the result.
  EXPECT_EQ(static_cast<ResultCode>(REGDB_E_CLASSNOTREG), CreateShortcutFile(request, failing));
  EXPECT_TRUE(DirectoryExists(root)) << "the folder comes first";
  EXPECT_FALSE(FileExists(root + L"\\Tool.lnk"));
}

// The setup worker may have joined COM in either apartment kind; the action
// makes its shortcut all the same and leaves the worker's COM as it was.
TEST_F(ShortcutTest, CallerComIsUsedAndLeftAlone) {
  // Each model in kCallerModels runs Make on a caller already in COM; joined is that caller's own
  // join result, and stillJoined must hold once the action is done.
  for (const com_test::ComModel& c : com_test::kCallerModels) {
    SCOPED_TRACE(c.name);
    const std::wstring root = temp_ / FromUtf8(c.name);
    ResultCode result = kErrGeneral;
    const com_test::CallerCom caller =
        com_test::RunAsComCaller(c.model, [&] { result = Make(root, L"", L"Tool"); });
    EXPECT_EQ(S_OK, caller.joined);
    EXPECT_EQ(kOk, result);
    EXPECT_TRUE(FileExists(root + L"\\Tool.lnk"));
    EXPECT_TRUE(caller.stillJoined);
  }
}

// Counts the shell's "associations changed" notifications to a window of its
// own.
class AssociationWatch {
 public:
  // The window is message-only (HWND_MESSAGE) and stores this object's address in GWLP_USERDATA,
  // so the object must not move while the window exists.
  AssociationWatch() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    // If an earlier watch has already registered the class, RegisterClassW fails, but
    // CreateWindowExW still finds the class by name.
    windowClass.lpszClassName = L"SetupTestsAssociationWatch";
    ::RegisterClassW(&windowClass);
    window_ = ::CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, windowClass.hInstance, nullptr);
    EXPECT_TRUE(window_);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // The desktop and everything below it.
    EXPECT_EQ(S_OK, ::SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop_));
    SHChangeNotifyEntry everything = {desktop_, TRUE};
    // Only SHCNE_ASSOCCHANGED is watched, recursively from the desktop. SHCNRF_NewDelivery makes
    // the message carry a handle and a process id that Procedure must lock to read the event.
    registration_ = ::SHChangeNotifyRegister(
        window_, SHCNRF_ShellLevel | SHCNRF_InterruptLevel | SHCNRF_NewDelivery,
        SHCNE_ASSOCCHANGED, kMessage, 1, &everything);
    EXPECT_NE(0u, registration_);
  }
  ~AssociationWatch() {
    if (registration_) ::SHChangeNotifyDeregister(registration_);
    if (window_) ::DestroyWindow(window_);
    ::CoTaskMemFree(desktop_);
  }

  // Handles this thread's messages until `count` notifications came in.
  bool WaitFor(int count) {
    const DWORD start = ::GetTickCount();
    while (seen_ < count) {
      // GetTickCount values are unsigned, so the difference stays right across the counter's wrap.
      const DWORD spent = ::GetTickCount() - start;
      if (spent >= kPatience) return false;
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, kPatience - spent, QS_ALLINPUT);
      MSG message;
      while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    }
    return true;
  }
  int Seen() const { return seen_; }

 private:
  // The app-range message the shell posts to the window for each notification.
  static constexpr UINT kMessage = WM_APP + 14;

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kMessage) {
      auto* watch = reinterpret_cast<AssociationWatch*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
      LONG event = 0;
      PIDLIST_ABSOLUTE* items = nullptr;
      // Locking turns the delivered handle into the event code; each successful lock is unlocked.
      HANDLE lock = ::SHChangeNotification_Lock(reinterpret_cast<HANDLE>(wParam),
                                                static_cast<DWORD>(lParam), &items, &event);
      if (lock) {
        // watch is null if a message arrives before SetWindowLongPtrW has run, and any other event
        // is not counted.
        if (watch && event == SHCNE_ASSOCCHANGED) ++watch->seen_;
        ::SHChangeNotification_Unlock(lock);
      }
      return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
  }

  HWND window_ = nullptr;
  PIDLIST_ABSOLUTE desktop_ = nullptr;
  ULONG registration_ = 0;
  int seen_ = 0;
};

// Each Make, whether it succeeds or fails at the folder or at the save, must bring exactly one
// notification; heard is the running total expected.
TEST_F(ShortcutTest, ShellHearsOfEveryShortcutWhateverTheResult) {
  AssociationWatch watch;
  ASSERT_TRUE(WriteFileBytes(temp_ / L"file.txt", "x"));
  ::CreateDirectoryW((temp_ / L"busy").c_str(), nullptr);
  ::CreateDirectoryW((temp_ / L"busy\\Tool.lnk").c_str(), nullptr);
  struct {
    const char* name;
    const wchar_t* root;
    ResultCode expected;
  } const cases[] = {
      {"made", L"made", kOk},
      {"folder fails", L"file.txt\\under", kWinErrPathNotFound},
      {"save fails", L"busy", static_cast<ResultCode>(E_ACCESSDENIED)},
  };
  int heard = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, Make(temp_ / c.root, L"", L"Tool"));
    EXPECT_TRUE(watch.WaitFor(++heard));
    EXPECT_EQ(heard, watch.Seen()) << "one notification for each";
  }
}

// Redirection is off while the action lives: a folder under System32 is the
// native one on 64-bit Windows, and redirection is back once it is gone.
TEST_F(ShortcutTest, System32IsTheNativeOne) {
  wchar_t windows[MAX_PATH] = {};
  ASSERT_NE(0u, ::GetWindowsDirectoryW(windows, MAX_PATH));
  const std::wstring folder = UniqueName(L"SetupShortcut");
  // The folder name is unique so the shortcut lands in a folder of its own below System32.
  const std::wstring system32 = std::wstring(windows) + L"\\System32\\" + folder;
  ASSERT_EQ(kOk, Make(system32, L"", L"Tool"));
  const bool win64 = test_env::InWin64Prefix();
  // Seen with redirection on: in SysWOW64 on 64-bit Windows.
  EXPECT_EQ(!win64, FileExists(system32 + L"\\Tool.lnk"));
  // After SetWow64FsRedirection(true) the test sees the file at this path on either system; the
  // deletions run before SetWow64FsRedirection(false), so they reach the same folder.
  SetWow64FsRedirection(true);
  EXPECT_TRUE(FileExists(system32 + L"\\Tool.lnk"));
  ::DeleteFileW((system32 + L"\\Tool.lnk").c_str());
  ::RemoveDirectoryW(system32.c_str());
  SetWow64FsRedirection(false);
}

}  // namespace
