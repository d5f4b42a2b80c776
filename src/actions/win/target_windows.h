// Which Windows an action is meant for.
#pragma once

#include "base/dual_string.h"

// True when the action's "os" is "os64" and this is 32-bit Windows: the
// action does nothing and succeeds there.
bool IsMeantForOtherWindows(const CDualString& os);
