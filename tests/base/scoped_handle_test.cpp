#include "base/win/scoped_handle.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "base/win/com_ptr.h"

namespace {

// A handle the wrapper closed no longer names an object.
bool IsOpen(HANDLE handle) {
  DWORD flags = 0;
  return ::GetHandleInformation(handle, &flags) != 0;
}

TEST(ScopedHandle, ClosesKernelHandles) {
  HANDLE raw = nullptr;
  {
    ScopedHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(event);
    raw = event.Get();
    EXPECT_TRUE(IsOpen(raw));
  }
  EXPECT_FALSE(IsOpen(raw));

  ScopedHandle invalid(INVALID_HANDLE_VALUE);
  EXPECT_FALSE(invalid);
}

TEST(ScopedHandle, RegistryKeyAndFindHandle) {
  ScopedRegKey key;
  ASSERT_EQ(ERROR_SUCCESS, ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_READ,
                                           key.Receive()));
  EXPECT_TRUE(key);
  key.Reset();
  EXPECT_FALSE(key);

  wchar_t windows[MAX_PATH];
  ::GetWindowsDirectoryW(windows, MAX_PATH);
  WIN32_FIND_DATAW data;
  ScopedFindHandle find(::FindFirstFileW((std::wstring(windows) + L"\\*").c_str(), &data));
  EXPECT_TRUE(find);
  ScopedFindHandle none(::FindFirstFileW(L"C:\\no such dir\\*", &data));
  EXPECT_FALSE(none);
}

TEST(ScopedHandle, HeapBlocksAndGdiObjects) {
  ScopedHeapBlock<BYTE> block(64);
  ASSERT_TRUE(block);
  EXPECT_EQ(0, block.Get()[63]);

  ScopedBrush brush(::CreateSolidBrush(RGB(1, 2, 3)));
  ASSERT_TRUE(brush);
  HGDIOBJ raw = brush.Get();
  brush.Reset();
  EXPECT_EQ(0, ::GetObjectType(raw));
}

// A minimal COM object that counts its references.
class CountingUnknown : public IUnknown {
 public:
  ULONG refs = 1;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
};

TEST(ComPtr, HoldsExactlyItsReferences) {
  CountingUnknown object;
  {
    ComPtr<IUnknown> a = ComPtr<IUnknown>::Attach(&object);
    EXPECT_EQ(1u, object.refs);
    ComPtr<IUnknown> b = a;
    EXPECT_EQ(2u, object.refs);
    ComPtr<IUnknown> c = std::move(b);
    EXPECT_EQ(2u, object.refs);
    c.Reset();
    EXPECT_EQ(1u, object.refs);
  }
  EXPECT_EQ(0u, object.refs);
}

}  // namespace
