#include "actions/trusted_site/win/trusted_site.h"

#include <urlmon.h>

namespace {

static_assert(kSiteAlreadyMapped == static_cast<ResultCode>(HRESULT_FROM_WIN32(ERROR_FILE_EXISTS)),
              "the security manager's code for a site it has");

// Lifts the zone's verification requirement while it lives, and puts the
// attributes read before back when it ends, also on an early return.
class CVerificationLifted {
 public:
  CVerificationLifted(IInternetZoneManager* zones, const ZONEATTRIBUTES& attributes)
      : zones_(zones), attributes_(attributes) {
    ZONEATTRIBUTES lifted = attributes;
    lifted.dwFlags &= ~static_cast<DWORD>(ZAFLAGS_REQUIRE_VERIFICATION);
    // Should this fail, the mapping of a plain http site fails and says so.
    (void)zones_->SetZoneAttributes(URLZONE_TRUSTED, &lifted);
  }
  ~CVerificationLifted() { (void)End(); }
  CVerificationLifted(const CVerificationLifted&) = delete;
  CVerificationLifted& operator=(const CVerificationLifted&) = delete;

  [[nodiscard]] HRESULT End() {
    if (ended_) return S_OK;
    ended_ = true;
    return zones_->SetZoneAttributes(URLZONE_TRUSTED, &attributes_);
  }

 private:
  IInternetZoneManager* zones_;
  ZONEATTRIBUTES attributes_;
  bool ended_ = false;
};

}  // namespace

ResultCode SetTrustedSite(const wchar_t* url, bool remove, CComObjectSource& objects) {
  ScopedCoInitialize com;
  const ResultCode joined = ComJoinFailure(com);
  if (joined != kOk) return joined;
  if (!url || !*url) return kErrInvalidArg;

  ComPtr<IInternetSecurityManager> security;
  HRESULT hr =
      objects.Create(CLSID_InternetSecurityManager, IID_IInternetSecurityManager, &security);
  if (FAILED(hr)) return ComResult(hr);
  ComPtr<IInternetZoneManager> zones;
  hr = objects.Create(CLSID_InternetZoneManager, IID_IInternetZoneManager, &zones);
  if (FAILED(hr)) return ComResult(hr);

  // A zone whose attributes cannot be read is taken to require nothing; the
  // mapping then answers for itself.
  ZONEATTRIBUTES attributes = {};
  attributes.cbSize = sizeof attributes;
  (void)zones->GetZoneAttributes(URLZONE_TRUSTED, &attributes);
  const DWORD mapping = remove ? SZM_DELETE : SZM_CREATE;
  if (!(attributes.dwFlags & ZAFLAGS_REQUIRE_VERIFICATION)) {
    return ComResult(security->SetZoneMapping(URLZONE_TRUSTED, url, mapping));
  }
  CVerificationLifted lifted(zones.Get(), attributes);
  const HRESULT mapped = security->SetZoneMapping(URLZONE_TRUSTED, url, mapping);
  const HRESULT restored = lifted.End();
  return ComResult(FAILED(mapped) ? mapped : restored);
}
