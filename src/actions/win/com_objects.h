// Where the kinds that work through system COM objects get them, and how
// they join COM for one operation.
//
// Production creates the objects in-process. Tests put a stand-in source in
// where Wine lacks a call (zone mappings) or where a failure cannot be
// provoked on the real object; the logic above the seam is the same.
#pragma once

#include <objbase.h>

#include "base/result_codes.h"
#include "base/win/com_ptr.h"

class CComObjectSource {
 public:
  virtual ~CComObjectSource() = default;

  // An object of `classId` answering `interfaceId`, as CoCreateInstance.
  [[nodiscard]] virtual HRESULT Create(REFCLSID classId, REFIID interfaceId, void** object) = 0;

  template <typename T>
  [[nodiscard]] HRESULT Create(REFCLSID classId, REFIID interfaceId, ComPtr<T>* object) {
    return Create(classId, interfaceId, object->ReceiveVoid());
  }
};

// In-process objects of the system.
CComObjectSource& SystemComObjects();

// The result of joining COM for one operation. The calling thread may have
// joined already: S_FALSE (same apartment kind) and RPC_E_CHANGED_MODE (the
// other kind) leave COM usable, so the work goes on. ScopedCoInitialize
// leaves alone what it did not initialise.
[[nodiscard]] inline ResultCode ComJoinFailure(const ScopedCoInitialize& com) {
  if (com.Succeeded() || com.Result() == RPC_E_CHANGED_MODE) return kOk;
  return static_cast<ResultCode>(com.Result());
}

// A COM result as this system's result: failures pass unchanged, every
// success is 0.
[[nodiscard]] inline ResultCode ComResult(HRESULT hr) {
  return FAILED(hr) ? static_cast<ResultCode>(hr) : kOk;
}
