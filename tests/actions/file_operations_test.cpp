/*
 * Tests the setup's file actions: reading a file's version, copying over an existing file with
 * optional version comparison, copying and deleting directory trees, normalizing directory paths
 * and deleting files. The fixture copies helper binaries into a temporary directory and starts
 * probe processes that hold a file open without sharing or keep it loaded as a library, so the
 * tests reach the cases where a target cannot be replaced directly. Those cases are checked
 * through the deferred count that the actions report, "_Discard_" names beside the target, files
 * moved into the Windows TEMP directory, and renames pending until restart.
 */
#include "actions/win/file_operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "action_test_support.h"
#include "base/version_numbers.h"

namespace {

using namespace action_test;

class FileOperations : public ::testing::Test {
 protected:
  // Copies a helper into temp_ under `name`, so each test changes its own file and never the
  // shared helper.
  std::wstring Place(const wchar_t* helper, const std::wstring& name) {
    const std::wstring path = temp_ / name;
    EXPECT_TRUE(CopyTo(HelperPath(helper), path));
    return path;
  }

  // Starts a probe that holds `path` open without sharing.
  void Hold(Probe* holder, const std::wstring& path) {
    NamedEvent ready;
    // The path is quoted so that a space in the temporary directory stays one argument on the
    // probe's command line.
    ASSERT_TRUE(holder->Start(HelperPath(L"action_probe.exe"),
                              L"hold \"" + path + L"\" " + ready.Name(), &ready));
  }

  // Starts a probe that has `path` loaded as a library.
  void Load(Probe* holder, const std::wstring& path) {
    NamedEvent ready;
    ASSERT_TRUE(holder->Start(HelperPath(L"action_probe.exe"),
                              L"load \"" + path + L"\" " + ready.Name(), &ready));
  }

  TempDir temp_;
};

// What a file in use on the Windows drive is moved to: "_@" names in the
// Windows TEMP directory.
std::vector<std::wstring> HoldingFiles() {
  // The buffer is zero-initialized, so if GetWindowsDirectoryW fails the search runs under
  // "\TEMP\" and finds nothing rather than reading garbage.
  wchar_t windows[MAX_PATH] = {};
  ::GetWindowsDirectoryW(windows, MAX_PATH);
  const std::wstring directory = std::wstring(windows) + L"\\TEMP\\";
  std::vector<std::wstring> files;
  WIN32_FIND_DATAW entry;
  ScopedFindHandle find(::FindFirstFileW((directory + L"_@*.tmp").c_str(), &entry));
  // No match, or no such directory, gives an empty list.
  if (!find) return files;
  do {
    files.push_back(directory + entry.cFileName);
  } while (::FindNextFileW(find.Get(), &entry));
  return files;
}

// Whether a file deleted while it is open with delete sharing keeps its name
// until the last handle closes (Wine, and Windows before deletion by POSIX
// rules), rather than losing it at once.
bool DeletedNameStaysWhileOpen(const std::wstring& scratch) {
  // A write failure answers false, as does a failed open or delete below.
  if (!WriteFileBytes(scratch, "x")) return false;
  ScopedHandle open(::CreateFileW(scratch.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                  nullptr));
  // The check runs while `open` still holds the file; the handle closes only when the function
  // returns.
  return open && ::DeleteFileW(scratch.c_str()) && FileExists(scratch);
}

// A German-language version resource and one without a translation table are read all the same; a
// version string that is not numeric gives kErrBadData.
TEST_F(FileOperations, ReadFileVersionTakesTheFileVersionString) {
  struct {
    const wchar_t* helper;
    ResultCode result;
    VersionParts parts;
  } const cases[] = {
      {L"version_1_0_0_9.dll", kOk, {1, 0, 0, 9}},
      {L"version_1_0_0_10.dll", kOk, {1, 0, 0, 10}},
      {L"version_1_0_0_10_german.dll", kOk, {1, 0, 0, 10}},
      {L"version_untranslated.dll", kOk, {1, 2, 3, 4}},
      {L"version_not_a_number.dll", kErrBadData, {}},
  };
  for (const auto& c : cases) {
    VersionParts parts;
    EXPECT_EQ(c.result, ReadFileVersion(HelperPath(c.helper).c_str(), &parts)) << c.helper;
    // A failing case leaves `parts` unspecified, so it is not compared.
    if (c.result != kOk) continue;
    EXPECT_EQ(0, CompareVersions(c.parts, parts)) << c.helper;
  }
}

TEST_F(FileOperations, ReadFileVersionFailures) {
  VersionParts parts;
  const ResultCode none = ReadFileVersion(HelperPath(L"no_version.dll").c_str(), &parts);
  EXPECT_NE(kOk, none);
  // A DLL without a version resource fails with a system code, not one of the setup's own codes.
  EXPECT_FALSE(IsSetupErrorCode(none)) << std::hex << none;
  EXPECT_EQ(kErrInvalidArg, ReadFileVersion(L"", &parts));
  EXPECT_EQ(kErrInvalidArg, ReadFileVersion(HelperPath(L"no_version.dll").c_str(), nullptr));
  EXPECT_NE(kOk, ReadFileVersion((temp_ / L"missing.dll").c_str(), &parts));
}

// With comparison on, the target stays only when its version is strictly newer: equal versions
// replace, and so does any pair where either side has no readable version. With comparison off,
// the copy always replaces.
TEST_F(FileOperations, CopyComparingVersionsKeepsOnlyANewerInstalledFile) {
  struct {
    const wchar_t* packed;
    const wchar_t* installed;
    bool compare;
    bool replaced;
  } const cases[] = {
      {L"version_1_0_0_9.dll", L"version_1_0_0_10.dll", true, false},
      {L"version_1_0_0_10.dll", L"version_1_0_0_9.dll", true, true},
      {L"version_1_0_0_10_german.dll", L"version_1_0_0_10.dll", true, true},  // equal
      {L"version_1_0_0_9.dll", L"no_version.dll", true, true},
      {L"no_version.dll", L"version_1_0_0_10.dll", true, true},
      {L"version_not_a_number.dll", L"version_1_0_0_10.dll", true, true},
      {L"version_1_0_0_9.dll", L"version_1_0_0_10.dll", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.packed << " over " << c.installed << " compare "
                                    << c.compare);
    // Each case gets a new uniquely named target, so a replacement in one case cannot affect the
    // next.
    const std::wstring target = Place(c.installed, UniqueName(L"target") + L".dll");
    const std::wstring source = HelperPath(c.packed);
    EXPECT_EQ(kOk, CopyFileReplacing(source.c_str(), target.c_str(), c.compare));
    const std::string expected = ReadFileBytes(c.replaced ? source : HelperPath(c.installed));
    // A failed read gives an empty string; asserting it is non-empty stops two failed reads from
    // comparing equal.
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(expected == ReadFileBytes(target));
  }
}

TEST_F(FileOperations, CopyReplacesAReadOnlyTargetAndCreatesANewOne) {
  const std::wstring source = temp_ / L"source.txt";
  ASSERT_TRUE(WriteFileBytes(source, "new"));
  const std::wstring existing = temp_ / L"existing.txt";
  ASSERT_TRUE(WriteFileBytes(existing, "old"));
  ::SetFileAttributesW(existing.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  for (const std::wstring& target : {existing, temp_ / L"fresh.txt"}) {
    int deferred = 0;
    EXPECT_EQ(kOk, CopyFileReplacing(source.c_str(), target.c_str(), false, &deferred));
    EXPECT_EQ("new", ReadFileBytes(target));
    EXPECT_EQ(0, deferred);
  }
}

TEST_F(FileOperations, CopyRejectsWhatIsNotAFile) {
  const std::wstring file = temp_ / L"file.txt";
  ASSERT_TRUE(WriteFileBytes(file, "x"));
  // Empty paths are rejected, a missing source gives kWinErrFileNotFound, and a directory as
  // source or target is rejected.
  EXPECT_EQ(kErrInvalidArg, CopyFileReplacing(L"", file.c_str(), false));
  EXPECT_EQ(kErrInvalidArg, CopyFileReplacing(file.c_str(), L"", false));
  EXPECT_EQ(kWinErrFileNotFound,
            CopyFileReplacing((temp_ / L"missing").c_str(), file.c_str(), false));
  EXPECT_EQ(kErrInvalidArg, CopyFileReplacing(temp_.Path().c_str(), file.c_str(), false));
  EXPECT_EQ(kErrInvalidArg, CopyFileReplacing(file.c_str(), temp_.Path().c_str(), false));
}

// Neither deletable nor movable: the new file goes beside it under the first
// free "_Discard_" name and the swap is left to the next restart.
TEST_F(FileOperations, TargetHeldWithoutSharingIsReplacedAtRestart) {
  const std::wstring source = temp_ / L"source.txt";
  ASSERT_TRUE(WriteFileBytes(source, "new"));
  const std::wstring target = temp_ / UniqueName(L"held") + L".dll";
  ASSERT_TRUE(WriteFileBytes(target, "old"));
  Probe holder;
  Hold(&holder, target);

  int deferred = 0;
  // The held target can be neither deleted nor moved, so the copy is deferred: one deferral is
  // counted, the new bytes wait under "_Discard_1", and both names are queued for the restart
  // swap.
  EXPECT_EQ(kOk, CopyFileReplacing(source.c_str(), target.c_str(), false, &deferred));
  EXPECT_EQ(1, deferred);
  const std::wstring discard = target + L"_Discard_1";
  EXPECT_EQ("new", ReadFileBytes(discard));
  // The target keeps its name and its old content until the restart.
  EXPECT_TRUE(FileExists(target));
  EXPECT_TRUE(IsPendingRename(target));
  EXPECT_TRUE(IsPendingRename(discard));
}

// A library that a running program has loaded can be neither deleted nor
// overwritten, but it can be moved: it goes to the holding directory under a
// unique name, to be deleted at the next restart, and the new file takes its
// place at once.
TEST_F(FileOperations, LoadedLibraryIsMovedAsideAndReplacedAtOnce) {
  const std::wstring target = Place(L"no_version.dll", UniqueName(L"loaded") + L".dll");
  const std::string old = ReadFileBytes(target);
  ASSERT_FALSE(old.empty());
  Probe holder;
  Load(&holder, target);
  // A snapshot of the holding directory, so that only files that appear during the copy are
  // counted.
  const std::vector<std::wstring> before = HoldingFiles();
  const std::wstring source = HelperPath(L"version_1_0_0_9.dll");

  int deferred = 0;
  EXPECT_EQ(kOk, CopyFileReplacing(source.c_str(), target.c_str(), false, &deferred));
  EXPECT_EQ(1, deferred);
  EXPECT_TRUE(ReadFileBytes(source) == ReadFileBytes(target));
  // This path moves the old library aside instead of using a discard name beside it.
  EXPECT_FALSE(FileExists(target + L"_Discard_1"));
  std::vector<std::wstring> movedAside;
  for (const std::wstring& file : HoldingFiles()) {
    // A new holding file whose bytes equal the old library is the one moved aside; exactly one
    // must exist, and it must be queued for deletion at restart.
    if (std::find(before.begin(), before.end(), file) == before.end() &&
        ReadFileBytes(file) == old)
      movedAside.push_back(file);
  }
  ASSERT_EQ(1u, movedAside.size());
  EXPECT_TRUE(IsPendingRename(movedAside[0]));
}

// A target open with delete sharing, as some programs hold their files:
// deleting it is accepted and takes effect when the last handle closes.
// Where the name stays until then, the target is renamed to the first free
// "_Discard_" name, which is deleted at the next restart, and the new file
// takes the name; where the name goes at once, the new file just takes it.
TEST_F(FileOperations, TargetOpenWithDeleteSharingMakesWayAtOnce) {
  // The platform's behavior is probed first on a scratch file, because the expected outcome below
  // depends on it.
  const bool nameStays = DeletedNameStaysWhileOpen(temp_ / L"scratch.txt");
  const std::wstring source = temp_ / L"source.txt";
  ASSERT_TRUE(WriteFileBytes(source, "new"));
  const std::wstring target = temp_ / UniqueName(L"shared") + L".dll";
  ASSERT_TRUE(WriteFileBytes(target, "old"));
  // Read access with delete sharing, so a delete or rename of the target is allowed while this
  // handle stays open.
  ScopedHandle held(::CreateFileW(target.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                  nullptr));
  ASSERT_TRUE(held);

  EXPECT_EQ(kOk, CopyFileReplacing(source.c_str(), target.c_str(), false));
  EXPECT_EQ("new", ReadFileBytes(target));
  const std::wstring discard = target + L"_Discard_1";
  // Both the discard file and its pending rename exist exactly when deleted names stay while open.
  EXPECT_EQ(nameStays, FileExists(discard)) << "deleted names stay while open: " << nameStays;
  EXPECT_EQ(nameStays, IsPendingRename(discard));
  if (nameStays) {
    EXPECT_EQ("old", ReadFileBytes(discard));
  }
}

TEST_F(FileOperations, DiscardNameTakesTheFirstFreeNumber) {
  const std::wstring source = temp_ / L"source.txt";
  ASSERT_TRUE(WriteFileBytes(source, "new"));
  const std::wstring target = temp_ / UniqueName(L"held") + L".dll";
  ASSERT_TRUE(WriteFileBytes(target, "old"));
  // "_Discard_1" is already taken, so the new file must go to "_Discard_2" and leave the taken
  // file's content alone.
  ASSERT_TRUE(WriteFileBytes(target + L"_Discard_1", "taken"));
  Probe holder;
  Hold(&holder, target);

  EXPECT_EQ(kOk, CopyFileReplacing(source.c_str(), target.c_str(), false));
  EXPECT_EQ("taken", ReadFileBytes(target + L"_Discard_1"));
  EXPECT_EQ("new", ReadFileBytes(target + L"_Discard_2"));
}

TEST_F(FileOperations, RunningTargetProgramIsEndedAndItsNamesakeIsNot) {
  const std::wstring name = UniqueName(L"app") + L".exe";
  ::CreateDirectoryW((temp_ / L"app").c_str(), nullptr);
  ::CreateDirectoryW((temp_ / L"other").c_str(), nullptr);
  // Two copies of the same program with the same file name in different directories, so the action
  // has to tell them apart by full path.
  const std::wstring target = Place(L"action_probe.exe", L"app\\" + name);
  const std::wstring namesake = Place(L"action_probe.exe", L"other\\" + name);
  Probe running, elsewhere;
  ASSERT_TRUE(running.StartWaiting(target));
  ASSERT_TRUE(elsewhere.StartWaiting(namesake));

  const std::wstring source = HelperPath(L"no_version.dll");
  EXPECT_EQ(kOk, CopyFileReplacing(source.c_str(), target.c_str(), false));
  EXPECT_TRUE(running.HasEnded(0));
  // Only the process started from the target path is ended; its namesake in "other" keeps running.
  EXPECT_FALSE(elsewhere.HasEnded(0));
  EXPECT_TRUE(ReadFileBytes(source) == ReadFileBytes(target));
}

// "sub.d" has a dot in its name and must still be copied as a directory; the existing "a.txt" in
// the target is overwritten.
TEST_F(FileOperations, CopyDirectoryTreeCopiesSubdirectories) {
  const std::wstring source = temp_ / L"src";
  const std::wstring target = temp_ / L"dst";
  ::CreateDirectoryW(source.c_str(), nullptr);
  ::CreateDirectoryW((source + L"\\sub.d").c_str(), nullptr);
  ::CreateDirectoryW((source + L"\\sub.d\\deeper").c_str(), nullptr);
  ::CreateDirectoryW(target.c_str(), nullptr);
  ASSERT_TRUE(WriteFileBytes(source + L"\\a.txt", "a"));
  ASSERT_TRUE(WriteFileBytes(source + L"\\sub.d\\b.txt", "b"));
  ASSERT_TRUE(WriteFileBytes(source + L"\\sub.d\\deeper\\c.txt", "c"));
  ASSERT_TRUE(WriteFileBytes(target + L"\\a.txt", "old"));

  // Written loosely on purpose: doubled backslashes and forward slashes.
  EXPECT_EQ(kOk, CopyDirectoryTree((source + L"\\\\").c_str(), (temp_.Path() + L"/dst").c_str()));
  EXPECT_EQ("a", ReadFileBytes(target + L"\\a.txt"));
  EXPECT_EQ("b", ReadFileBytes(target + L"\\sub.d\\b.txt"));
  EXPECT_EQ("c", ReadFileBytes(target + L"\\sub.d\\deeper\\c.txt"));
}

TEST_F(FileOperations, CopyDirectoryTreeFailures) {
  const std::wstring file = temp_ / L"file.txt";
  ASSERT_TRUE(WriteFileBytes(file, "x"));
  // An empty source is rejected, a missing one gives kWinErrFileNotFound, and a file where a
  // directory is expected is rejected.
  EXPECT_EQ(kErrInvalidArg, CopyDirectoryTree(L"", temp_.Path().c_str()));
  EXPECT_EQ(kWinErrFileNotFound,
            CopyDirectoryTree((temp_ / L"missing").c_str(), temp_.Path().c_str()));
  EXPECT_EQ(kErrInvalidArg, CopyDirectoryTree(file.c_str(), temp_.Path().c_str()));
}

// Trace for "C:/a/b": each slash becomes a backslash, giving "C:\a\b", and the missing trailing
// separator is added, giving "C:\a\b\". An empty path becomes a lone backslash.
TEST(NormalizeDirPath, EndsInOneBackslash) {
  struct {
    const wchar_t* path;
    const wchar_t* expected;
  } const cases[] = {
      {L"C:\\a", L"C:\\a\\"},
      {L"C:\\a\\", L"C:\\a\\"},
      {L"C:/a/b", L"C:\\a\\b\\"},
      {L"C:\\\\a\\\\b", L"C:\\a\\b\\"},
      {L"C:\\a\\\\\\b", L"C:\\a\\\\b\\"},  // one pass: a third backslash stays
      {L"", L"\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, NormalizeDirPath(c.path)) << c.path;
}

TEST_F(FileOperations, DeleteFileOrDeferCases) {
  const std::wstring readOnly = temp_ / L"read-only.txt";
  ASSERT_TRUE(WriteFileBytes(readOnly, "x"));
  ::SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
  int deferred = 0;
  // A read-only file is deleted at once, with no deferral.
  EXPECT_EQ(kOk, DeleteFileOrDefer(readOnly.c_str(), &deferred));
  EXPECT_FALSE(FileExists(readOnly));
  EXPECT_EQ(0, deferred);

  // A missing file counts as already deleted; a directory, a drive root and a null path are
  // rejected.
  EXPECT_EQ(kOk, DeleteFileOrDefer((temp_ / L"missing.txt").c_str()));
  EXPECT_EQ(kErrInvalidArg, DeleteFileOrDefer(temp_.Path().c_str()));
  EXPECT_EQ(kErrInvalidArg, DeleteFileOrDefer(L"C:\\"));
  EXPECT_EQ(kErrInvalidArg, DeleteFileOrDefer(nullptr));
}

TEST_F(FileOperations, FileInUseIsDeletedAtRestart) {
  const std::wstring held = temp_ / UniqueName(L"in-use") + L".txt";
  ASSERT_TRUE(WriteFileBytes(held, "x"));
  Probe holder;
  Hold(&holder, held);
  int deferred = 0;
  // The held file cannot be deleted now, so its deletion is queued as a pending rename and counted
  // once.
  EXPECT_EQ(kOk, DeleteFileOrDefer(held.c_str(), &deferred));
  EXPECT_EQ(1, deferred);
  EXPECT_TRUE(IsPendingRename(held));
}

TEST_F(FileOperations, DeleteDirectoryTreeRemovesEverything) {
  const std::wstring root = temp_ / L"tree.1";
  ::CreateDirectoryW(root.c_str(), nullptr);
  ::CreateDirectoryW((root + L"\\sub").c_str(), nullptr);
  ASSERT_TRUE(WriteFileBytes(root + L"\\sub\\f.txt", "x"));
  ASSERT_TRUE(WriteFileBytes(root + L"\\g.txt", "x"));
  ::SetFileAttributesW((root + L"\\g.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  ::SetFileAttributesW((root + L"\\sub").c_str(), FILE_ATTRIBUTE_READONLY);
  int deferred = 0;
  EXPECT_EQ(kOk, DeleteDirectoryTree(root.c_str(), &deferred));
  EXPECT_FALSE(DirectoryExists(root));
  EXPECT_EQ(0, deferred);
  // Deleting a tree that no longer exists answers kOk.
  EXPECT_EQ(kOk, DeleteDirectoryTree(root.c_str()));
}

TEST_F(FileOperations, DeleteDirectoryTreeDefersWhatIsInUse) {
  const std::wstring root = temp_ / UniqueName(L"busy");
  ::CreateDirectoryW(root.c_str(), nullptr);
  const std::wstring held = root + L"\\held.txt";
  ASSERT_TRUE(WriteFileBytes(held, "x"));
  ASSERT_TRUE(WriteFileBytes(root + L"\\free.txt", "x"));
  Probe holder;
  Hold(&holder, held);
  int deferred = 0;
  EXPECT_EQ(kOk, DeleteDirectoryTree(root.c_str(), &deferred));
  // The count is 1 although the root is also queued, so only the held file is counted; the free
  // file is deleted at once, and the held file and the root both wait for the restart.
  EXPECT_EQ(1, deferred);
  EXPECT_FALSE(FileExists(root + L"\\free.txt"));
  EXPECT_TRUE(IsPendingRename(held));
  EXPECT_TRUE(IsPendingRename(root));
}

}  // namespace
