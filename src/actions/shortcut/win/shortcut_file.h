// Shortcut files (.lnk), written through the shell's link object.
#pragma once

#include <cstdint>

#include "actions/win/com_objects.h"
#include "base/result_codes.h"

struct ShortcutRequest {
  const wchar_t* rootPath;
  const wchar_t* subDirName;  // empty: the shortcut goes straight into rootPath
  const wchar_t* name;        // gets ".lnk" unless it ends so, in any letter case
  const wchar_t* target;      // its folder becomes the working directory
  const wchar_t* iconFile;    // empty: the target's icons
  int32_t iconIndex;
  const wchar_t* arguments;   // may be empty
};

// Creates the folder rootPath\subDirName and writes the shortcut into it,
// replacing a file of that name. 0; the failure of CreateDirectoryChain;
// kErrBufferTooSmall when a path would be cut; or the COM result that stopped
// it (joining COM, creating the link object, saving it). A shortcut that was
// not written is never reported as made.
[[nodiscard]] ResultCode CreateShortcutFile(const ShortcutRequest& shortcut,
                                            CComObjectSource& objects = SystemComObjects());
