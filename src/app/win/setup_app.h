// The setup program's run from start to end: the base library, the command
// line, the browser check, the dialog, and the exit code.
#pragma once

#include <windows.h>

#include <cstdint>

#include "app/win/setup_dlg.h"

// What the program is put together from; tests put in their own.
struct SetupAppParts {
  bool (*isBrowserRunning)() = nullptr;
  LateStep lateStep = nullptr;
  LogoPainter logoPainter = nullptr;
};

// The parts of the program as shipped.
SetupAppParts ShippedParts();

// The messages of a failed start; the browser message for "zh_cn", "en_us"
// and "zh_tw", null for other languages.
extern const wchar_t kCommandLineFailedText[];
struct BrowserMessage {
  const wchar_t* text;
  const wchar_t* caption;
};
const BrowserMessage* BrowserRunningMessage(uint32_t languageCode);
// The message for a setup whose package does not match its digest; English
// for languages without texts of their own, since the user must learn why
// setup ended.
const BrowserMessage* DamagedSetupMessage(uint32_t languageCode);

// Runs the program and answers its exit code (see ExitCodeFor).
uint32_t RunSetupProgram(HINSTANCE instance, const SetupAppParts& parts);
