// The run mode and the record of one run's state, handed to every action.
#pragma once

#include <cstdint>

#include "base/dual_string.h"
#include "base/ref_object.h"
#include "base/version_numbers.h"

class CPackedFiles;

enum SetupMode : int32_t {
  ModeUnset = -1,
  ModeInstall = 0,
  ModeRepair = 1,                // "/REPAIR"
  ModeUpgrade = 2,               // "/UPGRADE"
  ModeUninstallLauncher = 3,     // started as "...uninstall.exe": relaunches a copy
  ModeUninstall = 4,             // "/UNINSTALL" or "/UNINSTALL_COPY"
};

class CSetupContext : public CRefObject {
 public:
  // Always the same value as the engine's run mode; chooses the action lists.
  int32_t listSelector = ModeUnset;
  CDualString productCode;   // also the name of the instance mutex
  CDualString productName;
  CDualString publisher;
  VersionParts version;
  CDualString installDir;
  CDualString extractionRoot;  // ends with a backslash
  // The package's files not yet written below it; null when every file
  // is on disk. Owned by the engine.
  CPackedFiles* packedFiles = nullptr;
};
