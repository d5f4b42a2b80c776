// Pictures of windows for the documentation: what the screen shows in a
// window's rectangle, written as a PNG file.
#pragma once

#include <windows.h>

#include <string>

namespace ui_test {

// True when the file was written.
bool SaveWindowPicture(HWND window, const std::wstring& pngPath);

}  // namespace ui_test
