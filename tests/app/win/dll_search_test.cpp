/*
 * Checks the DLL search rules of app/win/dll_search.h against the running Windows.
 * RestrictDllSearchWith is driven through two fake functions that record their calls in the shared
 * g_calls, which each case resets first. The tests of SystemDllPath, LoadSystemDll and the
 * delay-load hook compare the path a DLL resolves to with the 32-bit system directory, ignoring
 * letter case. The side-by-side tests build an activation context from a temporary manifest
 * through CommonControlsContext, which must stay alive while the checks run.
 */
#include "app/win/dll_search.h"

#include <windows.h>

#include <delayimp.h>
#include <gtest/gtest.h>

#include <cwctype>
#include <string>

#include "base/win/system_info.h"
#include "test_env.h"

namespace {

// The stand-ins' answers and what they were asked, one case at a time.
struct SearchCalls {
  BOOL setDefaultAnswer = FALSE;
  BOOL setDllDirectoryAnswer = FALSE;
  int setDefaultCalls = 0;
  DWORD setDefaultFlags = 0;
  int setDllDirectoryCalls = 0;
  // Starts as a marker so that a case where SetDllDirectory was never called cannot pass for one
  // where it was; a null argument is recorded as another marker, so only a real empty string
  // matches the expectation below.
  std::wstring setDllDirectoryValue = L"<not called>";
};
// Global because the fakes are plain WINAPI function pointers with no context argument; the test
// resets it before every case.
SearchCalls g_calls;

BOOL WINAPI FakeSetDefaultDllDirectories(DWORD flags) {
  ++g_calls.setDefaultCalls;
  g_calls.setDefaultFlags = flags;
  return g_calls.setDefaultAnswer;
}

BOOL WINAPI FakeSetDllDirectory(LPCWSTR directory) {
  ++g_calls.setDllDirectoryCalls;
  // Copies the text, since the caller's pointer need not outlive the call.
  g_calls.setDllDirectoryValue = directory ? directory : L"<null>";
  return g_calls.setDllDirectoryAnswer;
}

// Windows may report a path's letters in any case, so both sides of each path comparison go
// through this.
std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

std::wstring ModulePath(HMODULE module) {
  wchar_t path[MAX_PATH] = {};
  // The returned length, not the buffer, sets the string's size; on failure it is 0 and the result
  // is empty, which no expected path matches.
  const DWORD length = ::GetModuleFileNameW(module, path, MAX_PATH);
  return std::wstring(path, length);
}

// Where the 32-bit system DLLs are on the bench's Windows.
std::wstring ExpectedSystemDirectory() {
  wchar_t windows[MAX_PATH] = {};
  ::GetWindowsDirectoryW(windows, MAX_PATH);
  // Chooses syswow64 when test_env::InWin64Prefix() is true, else system32.
  return Lower(std::wstring(windows) + (test_env::InWin64Prefix() ? L"\\syswow64" : L"\\system32"));
}

TEST(DllSearch, TakesTheSystemDirectoryAloneWhereWindowsCan) {
  struct Case {
    const char* what;
    bool hasSetDefault;
    BOOL setDefaultAnswer;
    BOOL setDllDirectoryAnswer;
    DllSearch expected;
    int expectedSetDllDirectoryCalls;
  };
  // When SetDefaultDllDirectories exists and succeeds, SetDllDirectory is never called; when it
  // fails or is absent, SetDllDirectory is called once as the fallback, and kUnchanged comes only
  // when that fails too.
  const Case cases[] = {
      {"SetDefaultDllDirectories works", true, TRUE, TRUE, DllSearch::kSystemDirectoryOnly, 0},
      {"SetDefaultDllDirectories fails", true, FALSE, TRUE, DllSearch::kCurrentDirectoryRemoved, 1},
      {"Windows 7 without its update", false, FALSE, TRUE, DllSearch::kCurrentDirectoryRemoved, 1},
      {"neither works", false, FALSE, FALSE, DllSearch::kUnchanged, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Resets counts and answers so one case's calls cannot leak into the next.
    g_calls = SearchCalls();
    g_calls.setDefaultAnswer = c.setDefaultAnswer;
    g_calls.setDllDirectoryAnswer = c.setDllDirectoryAnswer;
    // Passing nullptr in place of the first function stands for a system that lacks it.
    EXPECT_EQ(c.expected, RestrictDllSearchWith(c.hasSetDefault ? FakeSetDefaultDllDirectories : nullptr,
                                                FakeSetDllDirectory));
    EXPECT_EQ(c.hasSetDefault ? 1 : 0, g_calls.setDefaultCalls);
    if (c.hasSetDefault) {
      EXPECT_EQ(DWORD{LOAD_LIBRARY_SEARCH_SYSTEM32}, g_calls.setDefaultFlags);
    }
    EXPECT_EQ(c.expectedSetDllDirectoryCalls, g_calls.setDllDirectoryCalls);
    if (c.expectedSetDllDirectoryCalls) {
      EXPECT_EQ(L"", g_calls.setDllDirectoryValue);
    }
  }
}

TEST(DllSearch, SystemDllPathIsInThe32BitSystemDirectory) {
  wchar_t path[MAX_PATH];
  ASSERT_TRUE(SystemDllPath("version.dll", path, MAX_PATH));
  EXPECT_EQ(ExpectedSystemDirectory() + L"\\version.dll", Lower(path));
}

TEST(DllSearch, SystemDllPathTakesBareFileNamesOnly) {
  // Covers empty and dot names, paths with either slash, a drive-relative name, a UNC path, a
  // control character and bytes beyond ASCII.
  const char* const refused[] = {
      "", ".", "..", "..\\version.dll", "sub/version.dll", "C:version.dll", "\\\\server\\share\\x.dll",
      "tab\tname.dll", "caf\xc3\xa9.dll",
  };
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    wchar_t path[MAX_PATH] = L"untouched";
    EXPECT_FALSE(SystemDllPath(name, path, MAX_PATH));
  }
  wchar_t path[MAX_PATH];
  EXPECT_FALSE(SystemDllPath(nullptr, path, MAX_PATH));
  EXPECT_FALSE(SystemDllPath("version.dll", nullptr, MAX_PATH));
}

TEST(DllSearch, SystemDllPathRefusesWhatDoesNotFit) {
  wchar_t path[MAX_PATH];
  ASSERT_TRUE(SystemDllPath("version.dll", path, MAX_PATH));
  // The length plus the terminator: for a path of 30 characters, 31, so a buffer of exactly 31 is
  // accepted and one of 30 refused.
  const size_t needed = std::wstring(path).size() + 1;
  wchar_t exact[MAX_PATH];
  EXPECT_TRUE(SystemDllPath("version.dll", exact, needed));
  EXPECT_FALSE(SystemDllPath("version.dll", exact, needed - 1));
  EXPECT_FALSE(SystemDllPath("version.dll", exact, 4));
}

// A thread that switched file-system redirection off reaches the 64-bit
// DLLs through "system32": the 32-bit ones must still load.
TEST(DllSearch, LoadsThe32BitDllWhileRedirectionIsOff) {
  const bool switchedOff = SetWow64FsRedirection(true);
  // Redirection can only be switched off under the 64-bit prefix, so the returned flag must match
  // it.
  EXPECT_EQ(test_env::InWin64Prefix(), switchedOff);
  const HMODULE module = LoadSystemDll("msimg32.dll");
  // Restored before any assertion, so a failing ASSERT cannot leave this thread with redirection
  // off.
  if (switchedOff) (void)SetWow64FsRedirection(false);
  ASSERT_NE(nullptr, module);
  EXPECT_EQ(ExpectedSystemDirectory() + L"\\msimg32.dll", Lower(ModulePath(module)));
  ::FreeLibrary(module);
}

// An activation context like the setup program's manifest: common controls 6.
class CommonControlsContext {
 public:
  CommonControlsContext() {
    wchar_t directory[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, directory);
    // The process ID in the name keeps concurrent test runs from sharing one manifest file.
    manifest_ = std::wstring(directory) + L"dll_search_test." + std::to_wstring(::GetCurrentProcessId()) +
                L".manifest";
    const char text[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\n"
        "  <dependency><dependentAssembly><assemblyIdentity type=\"win32\"\n"
        "    name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\" processorArchitecture=\"*\"\n"
        "    publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/></dependentAssembly></dependency>\n"
        "</assembly>\n";
    const HANDLE file = ::CreateFileW(manifest_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    const bool wrote = ::WriteFile(file, text, sizeof text - 1, &written, nullptr) && written == sizeof text - 1;
    ::CloseHandle(file);
    if (!wrote) return;
    ACTCTXW request = {};
    request.cbSize = sizeof request;
    request.lpSource = manifest_.c_str();
    context_ = ::CreateActCtxW(&request);
    // Every failure above leaves cookie_ at 0, so Active() is false and the test's ASSERT reports
    // it.
    if (context_ != INVALID_HANDLE_VALUE && !::ActivateActCtx(context_, &cookie_)) cookie_ = 0;
  }
  ~CommonControlsContext() {
    // Deactivates before releasing the context, and deletes the manifest last.
    if (cookie_) ::DeactivateActCtx(0, cookie_);
    if (context_ != INVALID_HANDLE_VALUE) ::ReleaseActCtx(context_);
    ::DeleteFileW(manifest_.c_str());
  }
  bool Active() const { return cookie_ != 0; }

 private:
  std::wstring manifest_;
  // CreateActCtxW's own failure value, so "never created" and "creation failed" look the same to
  // the destructor.
  HANDLE context_ = INVALID_HANDLE_VALUE;
  ULONG_PTR cookie_ = 0;
};

TEST(DllSearch, SideBySideDllsAreThoseTheActivationContextRedirects) {
  // Without an activation context nothing redirects comctl32.dll.
  EXPECT_FALSE(IsSideBySideDll("comctl32.dll"));
  CommonControlsContext context;
  ASSERT_TRUE(context.Active());
  EXPECT_TRUE(IsSideBySideDll("comctl32.dll"));
  EXPECT_TRUE(IsSideBySideDll("COMCTL32.DLL"));
  EXPECT_FALSE(IsSideBySideDll("version.dll"));
  EXPECT_FALSE(IsSideBySideDll(nullptr));
}

// The delay-load helper's hook: what the stub's delay-loaded imports go
// through. It must be installed, load by full system path, and leave a
// side-by-side DLL and every other notification to the helper.
TEST(DllSearch, DelayLoadHookLoadsFromTheSystemDirectory) {
  ASSERT_NE(nullptr, __pfnDliNotifyHook2);
  DelayLoadInfo info = {};
  info.cb = sizeof info;
  // A DLL of the stub's delay-loaded ones that this test program does not
  // import: a module loaded already would tell nothing about the hook.
  info.szDll = "msimg32.dll";
  // Null answers for these notifications leave them to the delay-load helper.
  EXPECT_EQ(nullptr, __pfnDliNotifyHook2(dliStartProcessing, &info));
  EXPECT_EQ(nullptr, __pfnDliNotifyHook2(dliNotePreGetProcAddress, &info));
  // For dliNotePreLoadLibrary the hook returns the module handle in its FARPROC result, or null to
  // let the helper load the DLL itself.
  const HMODULE module = reinterpret_cast<HMODULE>(__pfnDliNotifyHook2(dliNotePreLoadLibrary, &info));
  ASSERT_NE(nullptr, module);
  EXPECT_EQ(ExpectedSystemDirectory() + L"\\msimg32.dll", Lower(ModulePath(module)));
  ::FreeLibrary(module);

  CommonControlsContext context;
  ASSERT_TRUE(context.Active());
  info.szDll = "comctl32.dll";
  // With the context active, the hook must leave comctl32.dll to the helper so that the activation
  // context picks its version.
  EXPECT_EQ(nullptr, __pfnDliNotifyHook2(dliNotePreLoadLibrary, &info));
}

}  // namespace
