// CSetupEngine: the state of one run of setup and its operations: the
// command line, the package, the single-instance guard, the action lists
// and the clean-up at the end.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "actions/action_factory.h"
#include "base/dual_string.h"
#include "base/setup_context.h"
#include "base/win/scoped_handle.h"
#include "engine/installed_record.h"
#include "engine/run_loop.h"
#include "engine/setup_log.h"
#include "engine/win/package_files.h"
#include "engine/win/package_integrity.h"
#include "script/setup_script.h"

// The system calls of the self-deletion, in the order they must come; tests
// watch them.
class CSelfDeleteSystem {
 public:
  virtual ~CSelfDeleteSystem() = default;
  virtual void DeleteAtRestart(const wchar_t* path);
  // Creates the process suspended and hidden, inheriting no handles but
  // `input` as its standard input when there is one.
  virtual bool StartSuspended(const wchar_t* interpreter, wchar_t* commandLine, HANDLE input,
                              PROCESS_INFORMATION* started);
  virtual void SetPriority(HANDLE process, DWORD priorityClass);
  virtual void SetAttributesNormal(const wchar_t* file);
  virtual void Resume(HANDLE thread);
};

class CSetupEngine {
 public:
  // Starts the base library, creates the factory with every kind and makes
  // the temporary directory the current one. The run mode is chosen by
  // HandleCmdLine.
  CSetupEngine();
  virtual ~CSetupEngine();
  CSetupEngine(const CSetupEngine&) = delete;
  CSetupEngine& operator=(const CSetupEngine&) = delete;

  // Reads the process command line. Nonzero on success; 0 only when the
  // uninstaller's copy could not be made or started. `relaunched` is 1 when
  // the work went to that copy and this process should end quietly.
  int HandleCmdLine(int32_t* relaunched);
  // Copies the program into a fresh private directory and starts the copy
  // as the uninstaller. Nonzero when it was started. A quiet launcher
  // waits for the copy, so that a deployment tool learns the outcome.
  int RelaunchAsUninstallCopy();
  // The copy's exit code when a quiet launcher waited for it, else 0.
  uint32_t RelaunchExitCode() const { return relaunchExitCode_; }

  // Opens the package resource `resourceId` for the extraction directory
  // and writes `scriptPath` there (relative to it, starting with "\"; the
  // other files are written when something reads them as files), loads it,
  // expands it and reads the product values. 1 on success, 0 otherwise.
  // The package of resource 170 is checked against its digest first: a
  // damaged one is refused before anything is written.
  int OpenPackage(uint16_t resourceId, const wchar_t* scriptPath);
  // Starts checking the package of resource 170 against its digest on a
  // thread of its own; OpenPackage takes the answer (and checks there
  // itself without this).
  void StartPackageCheck() { (void)packageCheck_.Start(); }
  // True when the last OpenPackage refused a damaged package: the user is
  // told to download setup again, not left with a closed window.
  bool PackageDamaged() const { return packageDamaged_; }

  // 1 when this process now holds the instance mutex; 0 when another
  // instance holds it or it cannot be created. Null or empty `name`: the
  // product code.
  int CheckSingleInstance(const char* name);

  // The packed version against the installed one (the uninstall entry of
  // the product code). 1 with `out` set; 0, `out` unchanged, when the entry
  // could not be read for another reason than its absence.
  int CompareInstalledVersion(VersionCheck* out);

  // 1 when the action list ran with result 0.
  int RunActions(ProgressCallback callback, CPropertyBag* userData);
  int RunFinishActions();

  void UseTempDirAsCurrent();
  // 1 and `out` set when the script has a value for `key`; 0, `out`
  // unchanged, otherwise.
  int GetLocalizedString(const CDualString& key, CDualString* out) const;
  int GetExtractionRoot(CDualString* out) const;
  // Writes the packed file or directory at `relative` (below the
  // extraction directory) in its place, for readers outside the actions
  // (the logo, the Firefox step). 1 when it is on disk now or was never
  // packed; 0 when writing failed. Not while the actions run on another
  // thread: the dialog calls it before its worker starts.
  int ExtractPackedPath(const wchar_t* relative);
  void RequestCancel() { cancelFlag_ = 1; }

  // Releases the instance mutex, removes the extraction directory and, for
  // an uninstaller, deletes the program's own file. Returns DeleteSelf's
  // answer. Once only: the dialog finishes the run, and the engine's end
  // finishes a run nobody finished; a second call answers the first's.
  int FinishSetup();
  // 1 when nothing was to be done or the deleting command was started.
  int DeleteSelf();

  SetupMode RunMode() const { return runMode_; }
  bool IsSilent() const { return silent_ != 0; }
  // No window, no message, no question: what a deployment tool asks for.
  bool IsQuiet() const { return quiet_; }
  // Whether an action ran that may have changed file associations.
  bool AssociationsMayHaveChanged() const { return associationsTouched_; }
  // The log named on the command line; it writes nothing without one.
  CSetupLog& Log() { return log_; }
  // The current directory when the engine was made, before it moved to the
  // temporary directory: relative paths of the command line start there.
  const std::wstring& StartDirectory() const { return startDirectory_; }
  bool IsUninstallCopy() const { return uninstallCopy_ != 0; }
  CSetupContext* Context() { return &context_; }
  CSetupScript* Script() { return &script_; }
  int32_t CancelFlag() const { return cancelFlag_; }
  // The process id of the last command DeleteSelf started (0: none), so
  // that a caller can wait for it.
  uint32_t SelfDeleteProcessId() const { return selfDeleteProcessId_; }

  // For tests and tools: the run state HandleCmdLine would choose.
  void SetRunState(SetupMode mode, bool silent, bool uninstallCopy, bool selfDeletePermitted,
                   bool quiet = false);
  // Appends to the log at `path` (relative to the start directory) from now
  // on. False, and no log, when it cannot be opened: setup goes on.
  [[nodiscard]] bool OpenLog(const std::wstring& path);
  // The log's absolute path; empty without a log.
  const std::wstring& LogPath() const { return logPath_; }

 protected:
  // The machine as the run loop and the self-deletion see it; tests
  // replace them.
  virtual CRunEnvironment* Environment();
  virtual CSelfDeleteSystem* SelfDeleteSystem();

 private:
  RunLoopParts Parts();
  // Starts the hidden command that deletes `program` (and `directory`, if
  // any) once this process has ended; 1 when it was started.
  int DeleteWhenEnded(const wchar_t* program, const std::wstring& directory);

  CSetupScript script_;
  std::unique_ptr<CActionFactory> factory_;
  CSetupContext context_;
  CPackageFiles packageFiles_;
  CPackageCheck packageCheck_;
  ScopedHandle instanceMutex_;
  volatile int32_t cancelFlag_ = 0;
  int32_t selfDeletePermitted_ = 1;
  int32_t uninstallCopy_ = 0;
  SetupMode runMode_ = ModeUnset;
  int32_t silent_ = 0;
  uint32_t selfDeleteProcessId_ = 0;
  int finished_ = -1;  // FinishSetup's answer once it ran
  bool packageDamaged_ = false;
  bool quiet_ = false;
  bool associationsTouched_ = false;
  uint32_t relaunchExitCode_ = 0;
  // Where a quiet launcher moved its own file while its copy ran; deleted
  // with its directory when this process ends.
  std::wstring movedLauncher_;
  std::wstring startDirectory_;
  std::wstring logPath_;
  CSetupLog log_;
};

// The one engine of the process, created on the first call and destroyed
// when the program's static objects are. Null only without memory.
CSetupEngine* GetEngine();

// Nonzero when the process's token passes an access check reserved to the
// Administrators group.
int IsUserAdmin();
