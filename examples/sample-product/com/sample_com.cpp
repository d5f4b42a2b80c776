// The sample product's COM server: one class whose objects answer IUnknown
// alone. It registers and unregisters itself, as regsvr32 asks.
#include <windows.h>

#include <olectl.h>
#include <shlwapi.h>

#include <new>
#include <string>

#include "base/win/scoped_handle.h"
#include "sample_names.h"

namespace {

// Set by DllMain; DllRegisterServer uses it to write this DLL's own path.
HMODULE gModule = nullptr;
// Counts live objects plus server locks; DllCanUnloadNow answers S_OK only when it is zero.
volatile LONG gObjects = 0;

// An object starts with one reference, held by whoever created it.
class CSampleObject : public IUnknown {
 public:
  CSampleObject() { ::InterlockedIncrement(&gObjects); }
  virtual ~CSampleObject() { ::InterlockedDecrement(&gObjects); }
  CSampleObject(const CSampleObject&) = delete;
  CSampleObject& operator=(const CSampleObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Only IUnknown is answered; for any other IID, *out stays null.
    if (!::IsEqualIID(iid, IID_IUnknown)) return E_NOINTERFACE;
    *out = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ::InterlockedIncrement(&references_); }
  // The last Release deletes the object, and its destructor lowers gObjects.
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = ::InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return left;
  }

 protected:
  volatile LONG references_ = 1;
};

class CSampleFactory : public IClassFactory {
 public:
  // Hands out the module's static factory without counting references, since its AddRef and
  // Release do nothing.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!::IsEqualIID(iid, IID_IUnknown) && !::IsEqualIID(iid, IID_IClassFactory)) {
      return E_NOINTERFACE;
    }
    *out = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  // The factory is a static object of the module.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // Example: the new object holds 1 reference and QueryInterface raises it to 2. Release drops it
  // to 1, which is left with the caller. If QueryInterface fails, the count stays 1, Release
  // deletes the object, and E_NOINTERFACE is passed on.
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    CSampleObject* object = new (std::nothrow) CSampleObject;
    if (!object) return E_OUTOFMEMORY;
    const HRESULT answered = object->QueryInterface(iid, out);
    object->Release();
    return answered;
  }
  // Locks count in gObjects like objects, so a locked server keeps DllCanUnloadNow at S_FALSE.
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock) {
      ::InterlockedIncrement(&gObjects);
    } else {
      ::InterlockedDecrement(&gObjects);
    }
    return S_OK;
  }
};

CSampleFactory gFactory;

// The size includes the terminating null: L"Apartment" is 9 characters, so it is stored as 10 * 2
// = 20 bytes.
LSTATUS SetString(HKEY key, const wchar_t* name, const wchar_t* value) {
  return ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                          static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
}

}  // namespace

// Thread attach and detach notifications are turned off; only process attach is handled.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) {
    gModule = instance;
    ::DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID classId, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Only the sample class is served.
  if (!::IsEqualCLSID(classId, sample::kComClassId)) return CLASS_E_CLASSNOTAVAILABLE;
  return gFactory.QueryInterface(iid, out);
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return gObjects == 0 ? S_OK : S_FALSE; }

// Writes the class key's InprocServer32 subkey under HKEY_CLASSES_ROOT. Its default value is this
// DLL's path, and its ThreadingModel is Apartment.
extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(gModule, path, MAX_PATH);
  // A length equal to MAX_PATH means the path was cut off, so registration is refused.
  if (length == 0 || length >= MAX_PATH) return SELFREG_E_CLASS;
  const std::wstring server = std::wstring(sample::kComClassKey) + L"\\InprocServer32";
  HKEY created = nullptr;
  if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, server.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &created, nullptr) != ERROR_SUCCESS) {
    return SELFREG_E_CLASS;
  }
  // The key is closed on every return below.
  ScopedRegKey key(created);
  if (SetString(key.Get(), nullptr, path) != ERROR_SUCCESS ||
      SetString(key.Get(), L"ThreadingModel", L"Apartment") != ERROR_SUCCESS) {
    return SELFREG_E_CLASS;
  }
  return S_OK;
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
  // Removes the class key and its subkeys. A key that is already gone counts as success, so
  // unregistering twice succeeds.
  const LSTATUS deleted = ::SHDeleteKeyW(HKEY_CLASSES_ROOT, sample::kComClassKey);
  return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND ? S_OK : SELFREG_E_CLASS;
}
