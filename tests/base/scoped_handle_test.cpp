/*
 * Exercises the wrappers for kernel handles, registry keys, find handles, heap blocks, GDI
 * objects, libraries and SIDs, plus ComPtr's reference counting. Each test hands a fresh resource
 * to a wrapper and lets it close through Reset or scope exit. It then probes the raw value with a
 * Windows call to see that the value no longer names a live object, or that the caller's last
 * error survived.
 */
#include "base/win/scoped_handle.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "base/win/com_ptr.h"

namespace {

// A handle the wrapper closed no longer names an object.
bool IsOpen(HANDLE handle) {
  DWORD flags = 0;
  // GetHandleInformation fails on a closed handle, so a zero result after scope exit means the
  // wrapper closed it.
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

  // For kernel handles, INVALID_HANDLE_VALUE counts as empty, just as null does.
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
  // FindFirstFileW returns INVALID_HANDLE_VALUE for a missing directory, and the find wrapper must
  // treat that as empty.
  ScopedFindHandle none(::FindFirstFileW(L"C:\\no such dir\\*", &data));
  EXPECT_FALSE(none);
}

TEST(ScopedHandle, HeapBlocksAndGdiObjects) {
  ScopedHeapBlock<BYTE> block = AllocateHeapBlock<BYTE>(64);
  ASSERT_TRUE(block);
  // The block is expected zero-filled, so even its last byte reads 0.
  EXPECT_EQ(0, block.Get()[63]);

  ScopedBrush brush(::CreateSolidBrush(RGB(1, 2, 3)));
  ASSERT_TRUE(brush);
  HGDIOBJ raw = brush.Get();
  brush.Reset();
  // GetObjectType returns 0 for a deleted GDI object, which shows that Reset deleted the brush.
  EXPECT_EQ(0, ::GetObjectType(raw));
}

// A failed call, then its handles released on the way out: the caller must
// still read the failure's code. Each case makes its resource, fails (sets
// the caller's code) and lets the wrapper close on the way out; some closes
// fail with a code of their own (a stale handle or key).
constexpr DWORD kCallersError = ERROR_FILE_NOT_FOUND;

// Each lambda sets the code after creating its wrapper and before scope exit. Only the wrapper's
// close therefore runs between SetLastError and GetLastError.
TEST(ScopedHandle, ClosingKeepsTheCallersLastError) {
  struct Case {
    const char* kind;
    void (*failAndLeave)();
  };
  const Case cases[] = {
      {"kernel handle",
       [] {
         ScopedHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
         ::SetLastError(kCallersError);
       }},
      {"stale kernel handle",
       [] {
         // This handle is closed before it is wrapped, so the wrapper's own close fails with an
         // error that must not replace kCallersError.
         HANDLE raw = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
         ::CloseHandle(raw);
         ScopedHandle stale(raw);
         ::SetLastError(kCallersError);
       }},
      {"registry key",
       [] {
         // The open may fail; the check holds either way, with an empty key or an open one.
         ScopedRegKey key;
         ::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, key.Receive());
         ::SetLastError(kCallersError);
       }},
      {"heap block",
       [] {
         ScopedHeapBlock<BYTE> block = AllocateHeapBlock<BYTE>(16);
         ::SetLastError(kCallersError);
       }},
      {"library",
       [] {
         ScopedLibrary library(::LoadLibraryW(L"version.dll"));
         ::SetLastError(kCallersError);
       }},
      {"GDI object",
       [] {
         ScopedBrush brush(::CreateSolidBrush(RGB(1, 2, 3)));
         ::SetLastError(kCallersError);
       }},
      {"identifier",
       [] {
         SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
         ScopedSid sid;
         ::AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, sid.Receive());
         ::SetLastError(kCallersError);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    c.failAndLeave();
    EXPECT_EQ(kCallersError, ::GetLastError());
  }
}

// A minimal COM object that counts its references.
class CountingUnknown : public IUnknown {
 public:
  // Starts at 1 to stand for the reference that Attach adopts without calling AddRef.
  ULONG refs = 1;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // Never deletes, since the object lives on the stack; the count only records whether AddRef and
  // Release balance.
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
};

TEST(ComPtr, HoldsExactlyItsReferences) {
  CountingUnknown object;
  {
    // Attach adopts the existing reference, so the count stays 1. A copy adds one, a move
    // transfers without a change, and Reset releases one.
    ComPtr<IUnknown> a = ComPtr<IUnknown>::Attach(&object);
    EXPECT_EQ(1u, object.refs);
    ComPtr<IUnknown> b = a;
    EXPECT_EQ(2u, object.refs);
    ComPtr<IUnknown> c = std::move(b);
    EXPECT_EQ(2u, object.refs);
    c.Reset();
    EXPECT_EQ(1u, object.refs);
  }
  // Leaving the block releases a's reference, which brings the count to 0.
  EXPECT_EQ(0u, object.refs);
}

}  // namespace
