// What the Windows certificate tests share: stores of their own, looking into
// one location's registry store, and certificates with key provider
// information as a key provider leaves them.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <cstdint>
#include <string>
#include <vector>

#include "actions/cert/win/scoped_cert.h"

namespace cert_test {

constexpr DWORD kUser = CERT_SYSTEM_STORE_CURRENT_USER;
constexpr DWORD kMachine = CERT_SYSTEM_STORE_LOCAL_MACHINE;

// Store names of this process only: the two prefixes run side by side, and so
// do other test programs in the same prefix.
std::wstring UniqueStoreName(const wchar_t* tag);
bool SameBytes(PCCERT_CONTEXT cert, const std::vector<uint8_t>& der);
// One location's registry store, without the other location that the
// system store of the current user may show as well.
ScopedCertStore OpenRegistryStore(DWORD location, const wchar_t* name, DWORD flags);
int CopiesIn(DWORD location, const wchar_t* name, const std::vector<uint8_t>& der);
void DeleteFrom(DWORD location, const wchar_t* name, const std::vector<uint8_t>& der);
// Deletes a store of a test in both locations.
void DeleteStore(const std::wstring& name);
bool UserStoreKeyExists(const std::wstring& name);

// Certificates with key provider information, as a key provider leaves them.
struct KeyedCert {
  char id;
  const char* file;
  bool hasKeyInfo;
  const wchar_t* provider;
  const wchar_t* container;
  DWORD keySpec;
};

extern const KeyedCert kKeyedCerts[];
extern const size_t kKeyedCertCount;

ScopedCertContext WithKeyInfo(const KeyedCert& keyed);
void AddKeyedCerts(HCERTSTORE store);
// The ids of the keyed certificates a store holds, sorted ("ABD").
std::string IdsIn(HCERTSTORE store);
std::string IdsInUserStore(const std::wstring& name);
// A fresh user store holding every keyed certificate.
void FillKeyedUserStore(const std::wstring& name);

}  // namespace cert_test
