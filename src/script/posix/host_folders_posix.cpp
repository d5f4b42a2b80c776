#include <new>

#include "script/path_macros.h"

// There is no shell here: the packaging tool and the tests stand on a
// standard 64-bit English Windows.
std::unique_ptr<CFolderSource> CreateSystemFolderSource() {
  return std::unique_ptr<CFolderSource>(new (std::nothrow) CStandardFolders(true));
}
