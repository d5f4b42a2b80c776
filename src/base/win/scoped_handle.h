// Owning wrappers for Windows handles, one per handle kind.
#pragma once

#include <windows.h>

#include "base/scoped_resource.h"

namespace win_traits {

// Closing runs on every path, also between a failed call and the caller's
// GetLastError: a close keeps the caller's last-error value.
class KeepLastError {
 public:
  KeepLastError() : saved_(::GetLastError()) {}
  ~KeepLastError() { ::SetLastError(saved_); }
  KeepLastError(const KeepLastError&) = delete;
  KeepLastError& operator=(const KeepLastError&) = delete;

 private:
  DWORD saved_;
};

// Kernel handles: both null and INVALID_HANDLE_VALUE mean "none", because
// CreateFile answers the one and most other calls the other.
struct Handle {
  using Type = HANDLE;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Close(Type h) {
    KeepLastError keep;
    ::CloseHandle(h);
  }
};

struct FindHandle {
  using Type = HANDLE;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static bool IsValid(Type h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Close(Type h) {
    KeepLastError keep;
    ::FindClose(h);
  }
};

struct RegKey {
  using Type = HKEY;
  static Type Invalid() { return nullptr; }
  static void Close(Type key) {
    KeepLastError keep;
    ::RegCloseKey(key);
  }
};

struct Library {
  using Type = HMODULE;
  static Type Invalid() { return nullptr; }
  static void Close(Type module) {
    KeepLastError keep;
    ::FreeLibrary(module);
  }
};

struct LocalBlock {
  using Type = HLOCAL;
  static Type Invalid() { return nullptr; }
  static void Close(Type block) {
    KeepLastError keep;
    ::LocalFree(block);
  }
};

template <typename T>
struct HeapBlock {
  using Type = T*;
  static Type Invalid() { return nullptr; }
  static void Close(Type block) {
    KeepLastError keep;
    ::HeapFree(::GetProcessHeap(), 0, block);
  }
};

struct MappedView {
  using Type = void*;
  static Type Invalid() { return nullptr; }
  static void Close(Type view) {
    KeepLastError keep;
    ::UnmapViewOfFile(view);
  }
};

template <typename GdiObject>
struct Gdi {
  using Type = GdiObject;
  static Type Invalid() { return nullptr; }
  static void Close(Type object) {
    KeepLastError keep;
    ::DeleteObject(object);
  }
};

struct MemoryDC {
  using Type = HDC;
  static Type Invalid() { return nullptr; }
  static void Close(Type dc) {
    KeepLastError keep;
    ::DeleteDC(dc);
  }
};

struct Icon {
  using Type = HICON;
  static Type Invalid() { return nullptr; }
  static void Close(Type icon) {
    KeepLastError keep;
    ::DestroyIcon(icon);
  }
};

// Identifiers from AllocateAndInitializeSid.
struct Sid {
  using Type = PSID;
  static Type Invalid() { return nullptr; }
  static void Close(Type sid) {
    KeepLastError keep;
    ::FreeSid(sid);
  }
};

// Windows of our own making; a window must be destroyed on the thread that
// created it.
struct Window {
  using Type = HWND;
  static Type Invalid() { return nullptr; }
  static void Close(Type window) {
    KeepLastError keep;
    ::DestroyWindow(window);
  }
};

}  // namespace win_traits

using ScopedHandle = ScopedResource<win_traits::Handle>;
using ScopedFindHandle = ScopedResource<win_traits::FindHandle>;
using ScopedRegKey = ScopedResource<win_traits::RegKey>;
using ScopedLibrary = ScopedResource<win_traits::Library>;
using ScopedLocalBlock = ScopedResource<win_traits::LocalBlock>;
using ScopedMappedView = ScopedResource<win_traits::MappedView>;
using ScopedMemoryDC = ScopedResource<win_traits::MemoryDC>;
using ScopedIcon = ScopedResource<win_traits::Icon>;
using ScopedWindow = ScopedResource<win_traits::Window>;
using ScopedSid = ScopedResource<win_traits::Sid>;
template <typename GdiObject>
using ScopedGdiObject = ScopedResource<win_traits::Gdi<GdiObject>>;
using ScopedBitmap = ScopedGdiObject<HBITMAP>;
using ScopedBrush = ScopedGdiObject<HBRUSH>;
using ScopedFont = ScopedGdiObject<HFONT>;
using ScopedRegion = ScopedGdiObject<HRGN>;

// A block from the process heap, typed.
template <typename T>
using ScopedHeapBlock = ScopedResource<win_traits::HeapBlock<T>>;

// `bytes` zeroed bytes from the process heap; empty when there is no memory.
template <typename T>
ScopedHeapBlock<T> AllocateHeapBlock(size_t bytes) {
  return ScopedHeapBlock<T>(static_cast<T*>(::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, bytes)));
}

// A DC from GetDC, given back to its window with ReleaseDC.
class ScopedWindowDC {
 public:
  explicit ScopedWindowDC(HWND window) : window_(window), dc_(::GetDC(window)) {}
  ~ScopedWindowDC() {
    win_traits::KeepLastError keep;
    if (dc_) ::ReleaseDC(window_, dc_);
  }
  ScopedWindowDC(const ScopedWindowDC&) = delete;
  ScopedWindowDC& operator=(const ScopedWindowDC&) = delete;
  HDC Get() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }

 private:
  HWND window_;
  HDC dc_;
};

// Selects an object into a DC and selects the previous one back.
class ScopedSelectObject {
 public:
  ScopedSelectObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(::SelectObject(dc, object)) {}
  ~ScopedSelectObject() {
    win_traits::KeepLastError keep;
    if (previous_ && previous_ != HGDI_ERROR) ::SelectObject(dc_, previous_);
  }
  ScopedSelectObject(const ScopedSelectObject&) = delete;
  ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// The paint DC of one WM_PAINT, ended with EndPaint.
class ScopedPaint {
 public:
  explicit ScopedPaint(HWND window) : window_(window), dc_(::BeginPaint(window, &paint_)) {}
  ~ScopedPaint() {
    win_traits::KeepLastError keep;
    ::EndPaint(window_, &paint_);
  }
  ScopedPaint(const ScopedPaint&) = delete;
  ScopedPaint& operator=(const ScopedPaint&) = delete;
  HDC Get() const { return dc_; }

 private:
  HWND window_;
  PAINTSTRUCT paint_ = {};
  HDC dc_;
};
