/*
 * Builds the one engine of the process and answers its simpler questions. The constructor records
 * the system language and the current directory before moving to the temporary directory, so
 * relative command-line paths keep their original base. GetEngine makes the engine on first use.
 * RunActions and RunFinishActions lend the run loop pointers to the engine's own members through
 * Parts, and do nothing without a factory.
 */
#include "engine/win/setup_engine.h"

#include <new>

#include "base/win/base_library.h"

#include "base/win/system_info.h"
#include "engine/win/machine_environment.h"

namespace {

LanguageCode SystemLanguage() {
  LanguageCode code = LangEnUs;
  (void)GetSystemLanguageCode(&code);  // English stays when it fails
  return code;
}

// The first call answers the size including the terminator, the second the characters written
// without it: for "C:\work" 8 then 7, so the resize drops the terminator. A directory that grew
// between the calls yields an empty string.
std::wstring CurrentDirectory() {
  const DWORD length = ::GetCurrentDirectoryW(0, nullptr);
  if (length == 0) return std::wstring();
  std::wstring directory(length, L'\0');
  const DWORD written = ::GetCurrentDirectoryW(length, &directory[0]);
  directory.resize(written < length ? written : 0);
  return directory;
}

}  // namespace

CSetupEngine::CSetupEngine() : script_(SystemLanguage()), startDirectory_(CurrentDirectory()) {
  (void)StartBaseLibrary();  // stopped by the application, not here
  factory_.reset(new (std::nothrow) CActionFactory());
  UseTempDirAsCurrent();
}

CSetupEngine::~CSetupEngine() {
  factory_.reset();
  (void)FinishSetup();
}

CSetupEngine* GetEngine() {
  // Function-local statics are made once, under the runtime's lock, and
  // destroyed with the program's static objects.
  static const std::unique_ptr<CSetupEngine> engine(new (std::nothrow) CSetupEngine());
  return engine.get();
}

void CSetupEngine::UseTempDirAsCurrent() {
  wchar_t temp[MAX_PATH + 1] = {};
  // A value above MAX_PATH is the size the path would need, so the current directory is left as it
  // is.
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
  if (length != 0 && length <= MAX_PATH) (void)::SetCurrentDirectoryW(temp);
}

int CSetupEngine::GetLocalizedString(const CDualString& key, CDualString* out) const {
  if (!out || key.IsEmpty()) return 0;
  CDualString value;
  // An empty value counts as absent, and `out` stays unchanged.
  if (script_.GetString(key.Ansi(), &value) != kOk || value.IsEmpty()) return 0;
  *out = value;
  return 1;
}

int CSetupEngine::GetExtractionRoot(CDualString* out) const {
  if (out) *out = context_.extractionRoot;
  return 1;
}

int CSetupEngine::ExtractPackedPath(const wchar_t* relative) {
  if (!relative || !context_.packedFiles) return 1;
  const ResultCode extracted = packageFiles_.ExtractRelative(relative);
  // kErrNotFound means the path was never packed, which counts as success like a written one.
  return extracted == kOk || extracted == kErrNotFound ? 1 : 0;
}

int CSetupEngine::CompareInstalledVersion(VersionCheck* out) {
  VersionParts installed;
  const ResultCode read = ReadInstalledVersion(context_.productCode.Wide(), &installed);
  return MapInstalledVersion(read, installed, context_.version, out);
}

void CSetupEngine::SetRunState(SetupMode mode, bool silent, bool uninstallCopy,
                               bool selfDeletePermitted, bool quiet) {
  quiet_ = quiet;
  runMode_ = mode;
  context_.listSelector = mode;
  silent_ = silent ? 1 : 0;
  uninstallCopy_ = uninstallCopy ? 1 : 0;
  selfDeletePermitted_ = selfDeletePermitted ? 1 : 0;
}

CRunEnvironment* CSetupEngine::Environment() { return MachineEnvironment(); }

RunLoopParts CSetupEngine::Parts() {
  RunLoopParts parts;
  parts.script = &script_;
  parts.factory = factory_.get();
  parts.context = &context_;
  parts.cancelFlag = &cancelFlag_;
  // Virtual, so a test engine's environment is what the run loop sees.
  parts.environment = Environment();
  parts.log = &log_;
  parts.quiet = quiet_;
  parts.associationsTouched = &associationsTouched_;
  return parts;
}

int CSetupEngine::RunActions(ProgressCallback callback, CPropertyBag* userData) {
  if (!factory_) return 0;
  return RunActionList(Parts(), callback, userData);
}

int CSetupEngine::RunFinishActions() {
  if (!factory_) return 0;
  return RunFinishList(Parts());
}
