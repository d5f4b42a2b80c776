#include "actions/win/target_windows.h"

#include "actions/action.h"
#include "base/win/system_info.h"

bool IsMeantForOtherWindows(const CDualString& os) {
  return IsMeantFor64BitOnly(os) && !Is64BitWindows();
}
