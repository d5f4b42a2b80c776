// The run loop's view of the real machine: the administrator check and
// message boxes.
#pragma once

#include "engine/run_loop.h"

CRunEnvironment* MachineEnvironment();
