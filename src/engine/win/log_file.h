// The log's Windows side: the file it appends to, the clock that stamps
// its lines, and the facts about the machine every log starts with.
#pragma once

#include <memory>
#include <string>

#include "engine/setup_log.h"

// Opens `path` (absolute) for appending, creating it when it is missing;
// null when it cannot be opened. Other processes may read it meanwhile and
// append to it: the uninstaller's copy writes to its launcher's log.
std::unique_ptr<CLogSink> OpenLogFile(const std::wstring& path);

// Local time, and the tick count for durations.
std::unique_ptr<CLogClock> SystemLogClock();

// The program's version, its command line, the run mode, the Windows
// version and bitness and the system's language.
void WriteRunFacts(CSetupLog* log, SetupMode mode, bool silent, bool quiet);
