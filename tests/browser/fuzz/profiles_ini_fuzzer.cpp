// Fuzzes the reading of "profiles.ini" and the profile path built from it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cwchar>

#include "browser/profiles_ini.h"
#include "base/text_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FirefoxProfileEntry entry;
  // Inputs from which no profile is read are not checked further.
  if (!ReadFirstProfile(reinterpret_cast<const char*>(data), size, &entry)) return 0;
  // Any path that is read must be non-empty and shorter than kProfileValueChars, the limit the
  // reader cuts to.
  if (entry.path.empty() || entry.path.size() >= kProfileValueChars) std::abort();
  PathBuffer profile;
  const ResultCode appended = AppendProfilePath(L"C:\\Users\\User\\AppData\\Roaming\\Mozilla\\Firefox",
                                                entry, profile.Data(), profile.Capacity());
  // Only success or a cut at the buffer's end are accepted; a cut must still leave room for the
  // terminator.
  if (appended != kOk && appended != kErrBufferTooSmall) std::abort();
  if (profile.Length() >= profile.Capacity()) std::abort();
  return 0;
}
