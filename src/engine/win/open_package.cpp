#include <windows.h>

#include <shlwapi.h>

#include <string>

#include "base/codepage.h"
#include "base/version_numbers.h"
#include "engine/command_line.h"
#include "engine/win/package_files.h"
#include "engine/win/package_integrity.h"
#include "engine/win/private_directory.h"
#include "engine/win/setup_engine.h"
#include "package/package_digest.h"
#include "package/package_format.h"
#include "package/win/package_resource.h"

namespace {

// The product values every run needs, in the order they are read.
struct ProductValue {
  const char* key;
  CDualString CSetupContext::*field;  // null: the version, parsed
};

const ProductValue kProductValues[] = {
    {"ProductCode", &CSetupContext::productCode},
    {"ProductName", &CSetupContext::productName},
    {"Publisher", &CSetupContext::publisher},
    {"Version", nullptr},
    {"InstallDir", &CSetupContext::installDir},
};

// Whether the ANSI code page spells the path: it converts and back
// unchanged.
bool AnsiSpells(const CDualString& path) {
  std::wstring back;
  const std::string ansi = path.Ansi();
  return !ansi.empty() && MultiByteToWide(kCodePageAnsi, ansi.data(), ansi.size(), &back) &&
         back == path.Wide();
}

// The extraction root as the ANSI code page spells it, for "$(srcroot)": the
// long path when it can, else its short form (a user name outside the code
// page is common), which only a directory that exists has.
CDualString AnsiNamableRoot(const CDualString& root) {
  if (AnsiSpells(root)) return root;
  wchar_t shortPath[MAX_PATH] = {};
  const DWORD length = ::GetShortPathNameW(root.Wide(), shortPath, MAX_PATH);
  return length != 0 && length < MAX_PATH ? CDualString(shortPath) : root;
}

}  // namespace

int CSetupEngine::OpenPackage(uint16_t resourceId, const wchar_t* scriptPath) {
  packageDamaged_ = false;
  if (!scriptPath || !*scriptPath) return 0;

  // Checked before the extraction directory exists: a damaged download
  // leaves nothing behind.
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
  const bool loaded = LoadPackageResource(resourceId, &bytes, &length);
  if (loaded && resourceId == kPackageResourceId) {
    if (packageCheck_.Result() == PackageIntegrity::kDamaged) {
      packageDamaged_ = true;
      log_.Write("The setup file is damaged: its package does not match its digest");
      return 0;
    }
  }

  // The extraction directory is chosen now and made when the first file is
  // written there, which a silent install that only copies never does. A
  // second opening in this process uses the same one, unless it was made
  // and is gone.
  const bool reuse = !context_.extractionRoot.IsEmpty() &&
                     (!packageFiles_.RootMade() ||
                      ::PathFileExistsW(context_.extractionRoot.Wide()));
  const bool rootMade = reuse && packageFiles_.RootMade();
  if (!reuse) {
    std::wstring root;
    if (ChoosePrivateDirectory(ExtractionDirectoryName, &root) != kOk) {
      log_.Write("No extraction directory could be made");
      return 0;
    }
    context_.extractionRoot.Assign(root.c_str());
  }

  if (!loaded) {
    log_.Write("The setup program carries no package");
    return 0;
  }
  // Nothing is written now: the script is read from the package, the
  // actions copy the other files straight from it, and whatever reads a
  // packed file as a file has the files written first (CPackedFiles).
  context_.packedFiles = nullptr;
  if (packageFiles_.Open(bytes, length, context_.extractionRoot.WideString(), rootMade,
                         IsProcessElevated()) != kOk) {
    log_.Write("The package could not be extracted to %s", Utf8(context_.extractionRoot).c_str());
    return 0;
  }
  if (!AnsiSpells(context_.extractionRoot) && packageFiles_.MakeRoot() != kOk) {
    log_.Write("No extraction directory could be made");
    return 0;
  }
  context_.packedFiles = &packageFiles_;

  const std::wstring script = std::wstring(context_.extractionRoot.Wide()) + scriptPath;
  const uint8_t* scriptBytes = nullptr;
  uint32_t scriptLength = 0;
  bool scriptRead = packageFiles_.ReadRelative(scriptPath, &scriptBytes, &scriptLength) &&
                    script_.LoadText(scriptBytes, scriptLength) == kOk;
  if (scriptRead) {
    (void)script_.DefinePathMacros(AnsiNamableRoot(context_.extractionRoot).Ansi());
    scriptRead = script_.Expand() == kOk;
  }
  if (!scriptRead) {
    log_.Write("The setup script could not be read: %s", Utf8(script.c_str()).c_str());
    return 0;
  }

  for (const ProductValue& value : kProductValues) {
    CDualString text;
    if (script_.GetString(value.key, &text) != kOk) {
      log_.Write("The setup script has no %s", value.key);
      return 0;
    }
    if (value.field) {
      context_.*value.field = text;
    } else if (ParseVersionParts(text.Wide(), &context_.version) != 0) {
      log_.Write("The setup script's Version is no four-part version: %s", Utf8(text).c_str());
      return 0;
    }
  }
  log_.WriteProduct(context_);
  return 1;
}
