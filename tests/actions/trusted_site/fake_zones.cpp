/*
 * Fake Internet security and zone managers that share one ZoneState. The zone manager reads and
 * writes the Trusted Sites flags. The security manager adds or removes site patterns, judging each
 * addition against those flags, and records what it was asked. FakeZoneSource::Create builds
 * either manager by class id, checking that manager's creation fault first, and returns the
 * requested interface. Both managers hold the same ZoneState pointer, so a flags write through the
 * zone manager changes how a later mapping is judged. Every other method of both interfaces
 * answers E_NOTIMPL.
 */
#include "fake_zones.h"

#include <cwchar>

#include "com_test_support.h"

namespace zone_test {

namespace {

using com_test::StandIn;

bool IsHttps(const wchar_t* pattern) { return ::_wcsnicmp(pattern, L"https:", 6) == 0; }

class FakeSecurityManager : public StandIn<IInternetSecurityManager> {
 public:
  explicit FakeSecurityManager(ZoneState* state)
      : StandIn(IID_IInternetSecurityManager), state_(state) {}

  HRESULT STDMETHODCALLTYPE SetZoneMapping(DWORD zone, LPCWSTR pattern, DWORD flags) override {
    // Refused calls return before anything is recorded, so flagsAtMappings and mappingAnswers stay
    // in step, with one entry per accepted call.
    if (zone != URLZONE_TRUSTED || !pattern) return E_INVALIDARG;
    // Records the flags as they stood when the mapping ran, so a test can see whether verification
    // was lifted at that moment.
    state_->flagsAtMappings.push_back(state_->flags);
    const HRESULT answer = Map(pattern, flags);
    state_->mappingAnswers.push_back(answer);
    return answer;
  }

  // Nothing here asks the rest.
  HRESULT STDMETHODCALLTYPE SetSecuritySite(IInternetSecurityMgrSite*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetSecuritySite(IInternetSecurityMgrSite**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE MapUrlToZone(LPCWSTR, DWORD*, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSecurityId(LPCWSTR, BYTE*, DWORD*, DWORD_PTR) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ProcessUrlAction(LPCWSTR, DWORD, BYTE*, DWORD, BYTE*, DWORD, DWORD,
                                             DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE QueryCustomPolicy(LPCWSTR, REFGUID, BYTE**, DWORD*, BYTE*, DWORD,
                                              DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetZoneMappings(DWORD, IEnumString**, DWORD) override {
    return E_NOTIMPL;
  }

 private:
  HRESULT Map(const wchar_t* pattern, DWORD flags) {
    if (state_->mappingFault != S_OK) return state_->mappingFault;
    if (flags == SZM_DELETE) {
      // erase returns how many were removed, 0 or 1 for a set, so a pattern that is not there
      // yields the not-found code.
      return state_->sites.erase(pattern) ? S_OK : HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    }
    // Any other flags value, including SZM_CREATE combined with other bits, is refused.
    if (flags != SZM_CREATE) return E_INVALIDARG;
    if ((state_->flags & ZAFLAGS_REQUIRE_VERIFICATION) && !IsHttps(pattern)) return E_ACCESSDENIED;
    return state_->sites.insert(pattern).second ? S_OK : HRESULT_FROM_WIN32(ERROR_FILE_EXISTS);
  }

  // Not deleted here; the ZoneState must outlive every manager created over it.
  ZoneState* state_;
};

class FakeZoneManager : public StandIn<IInternetZoneManager> {
 public:
  explicit FakeZoneManager(ZoneState* state) : StandIn(IID_IInternetZoneManager), state_(state) {}

  HRESULT STDMETHODCALLTYPE GetZoneAttributes(DWORD zone, ZONEATTRIBUTES* attributes) override {
    if (zone != URLZONE_TRUSTED || !attributes) return E_INVALIDARG;
    *attributes = ZONEATTRIBUTES{};
    attributes->cbSize = sizeof *attributes;
    ::wcscpy(attributes->szDisplayName, L"Trusted sites");
    attributes->dwFlags = state_->flags;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetZoneAttributes(DWORD zone, ZONEATTRIBUTES* attributes) override {
    if (zone != URLZONE_TRUSTED || !attributes) return E_INVALIDARG;
    // Counted before the fault check, so a refused write still counts as a write.
    ++state_->attributeWrites;
    // The fault hits only writes that set verification. Lifting the requirement succeeds and
    // putting it back fails, and a refused write leaves the flags unchanged.
    if (state_->restoreFault != S_OK && (attributes->dwFlags & ZAFLAGS_REQUIRE_VERIFICATION))
      return state_->restoreFault;
    // Every bit is taken as given, not only the verification bit.
    state_->flags = attributes->dwFlags;
    return S_OK;
  }

  // Nothing here asks the rest.
  HRESULT STDMETHODCALLTYPE GetZoneCustomPolicy(DWORD, REFGUID, BYTE**, DWORD*,
                                                URLZONEREG) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetZoneCustomPolicy(DWORD, REFGUID, BYTE*, DWORD,
                                                URLZONEREG) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetZoneActionPolicy(DWORD, DWORD, BYTE*, DWORD, URLZONEREG) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetZoneActionPolicy(DWORD, DWORD, BYTE*, DWORD, URLZONEREG) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE PromptAction(DWORD, HWND, LPCWSTR, LPCWSTR, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE LogAction(DWORD, LPCWSTR, LPCWSTR, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateZoneEnumerator(DWORD*, DWORD*, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetZoneAt(DWORD, DWORD, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DestroyZoneEnumerator(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CopyTemplatePoliciesToZone(DWORD, DWORD, DWORD) override {
    return E_NOTIMPL;
  }

 private:
  ZoneState* state_;
};

// Hands out the interface asked for and drops the creation's own reference.
template <typename Object>
HRESULT Handed(Object* object, REFIID interfaceId, void** out) {
  const HRESULT hr = object->QueryInterface(interfaceId, out);
  // Drops the creation's reference even when QueryInterface failed, so the caller ends up holding
  // the only reference on success.
  object->Release();
  return hr;
}

}  // namespace

// Starts with verification required, so tests see the default zone unless they clear the flag.
ZoneState::ZoneState() : flags(kTrustedFlags) {}

HRESULT FakeZoneSource::Create(REFCLSID classId, REFIID interfaceId, void** object) {
  *object = nullptr;
  if (IsEqualCLSID(classId, CLSID_InternetSecurityManager)) {
    // The fault returns before any object is made, so nothing is left to release.
    if (state_->securityCreationFault != S_OK) return state_->securityCreationFault;
    return Handed(new FakeSecurityManager(state_), interfaceId, object);
  }
  if (IsEqualCLSID(classId, CLSID_InternetZoneManager)) {
    if (state_->zonesCreationFault != S_OK) return state_->zonesCreationFault;
    return Handed(new FakeZoneManager(state_), interfaceId, object);
  }
  return REGDB_E_CLASSNOTREG;
}

}  // namespace zone_test
