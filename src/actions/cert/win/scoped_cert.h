// Owning wrappers for certificate stores and certificate contexts.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include "base/win/scoped_handle.h"

namespace win_traits {

// Forcing the close frees every context the store gave out, so a context
// wrapper must not outlive the store wrapper it came from.
struct CertStore {
  using Type = HCERTSTORE;
  static Type Invalid() { return nullptr; }
  static void Close(Type store) {
    KeepLastError keep;
    ::CertCloseStore(store, CERT_CLOSE_STORE_FORCE_FLAG);
  }
};

struct CertContext {
  using Type = PCCERT_CONTEXT;
  static Type Invalid() { return nullptr; }
  static void Close(Type context) {
    KeepLastError keep;
    ::CertFreeCertificateContext(context);
  }
};

}  // namespace win_traits

using ScopedCertStore = ScopedResource<win_traits::CertStore>;
using ScopedCertContext = ScopedResource<win_traits::CertContext>;
