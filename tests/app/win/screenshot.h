// Pictures of windows for the documentation: what the screen shows in a
// window's rectangle, written as a PNG file.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace ui_test {

// How many colours the screen shows in the rectangle of a dialog's control
// (0 when it cannot be read): a logo drawn there shows many, the dialog's
// own background one.
size_t DistinctColours(HWND dialog, int controlId);

// True when the file was written.
bool SaveWindowPicture(HWND window, const std::wstring& pngPath);

}  // namespace ui_test
