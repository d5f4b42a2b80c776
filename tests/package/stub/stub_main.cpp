// A setup stub for testing `setup-pack build`: reads its own package
// through LoadPackageResource and the reader, and reports what it finds.
//
//   package_stub [DEST]
//
// Prints "checksum ok" when the PE checksum of its own file is right,
// "marker ok" and "version ok" when the stub's other resources survived,
// "in image ok" when the package is read where the module maps it, then
// one line per entry ("SIZE PATH", "<dir> PATH"), then extracts into DEST
// when given. Exit code 0 only when all of it worked.
#include <windows.h>

#include <imagehlp.h>
#include <psapi.h>

#include <cstdio>
#include <string>

#include "base/codepage.h"
#include "package/package_reader.h"
#include "package/win/package_resource.h"

namespace {

bool ChecksumIsRight(const wchar_t* self) {
  DWORD stored = 0, computed = 0;
  return ::MapFileAndCheckSumW(const_cast<wchar_t*>(self), &stored, &computed) == CHECKSUM_SUCCESS &&
         stored == computed && stored != 0;
}

bool MarkerSurvived() {
  const HRSRC found = ::FindResourceW(nullptr, L"STUBMARK", MAKEINTRESOURCEW(10));
  const HGLOBAL loaded = found ? ::LoadResource(nullptr, found) : nullptr;
  const char* bytes = loaded ? static_cast<const char*>(::LockResource(loaded)) : nullptr;
  return bytes && ::SizeofResource(nullptr, found) >= 12 && std::string(bytes, 12) == "stub marker!";
}

bool VersionSurvived(const wchar_t* self) {
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(self, &ignored);
  std::string block(size, '\0');
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  return size && ::GetFileVersionInfoW(self, 0, size, &block[0]) &&
         ::VerQueryValueW(&block[0], L"\\", reinterpret_cast<void**>(&info), &length) &&
         info->dwFileVersionMS == 0x00070003 && info->dwFileVersionLS == 0x00020001;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  wchar_t self[MAX_PATH];
  if (!::GetModuleFileNameW(nullptr, self, MAX_PATH)) return 10;
  bool ok = true;
  const bool checksum = ChecksumIsRight(self), marker = MarkerSurvived(),
             version = VersionSurvived(self);
  std::printf("checksum %s\nmarker %s\nversion %s\n", checksum ? "ok" : "BAD",
              marker ? "ok" : "BAD", version ? "ok" : "BAD");
  ok = checksum && marker && version;

  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
  if (!LoadPackageResource(kPackageResourceId, &bytes, &length)) {
    std::printf("no package resource\n");
    return 11;
  }
  // The reader works on the resource's own bytes inside the image, not a copy.
  const auto image = reinterpret_cast<uintptr_t>(::GetModuleHandleW(nullptr));
  const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(
      image + reinterpret_cast<const IMAGE_DOS_HEADER*>(image)->e_lfanew);
  const auto at = reinterpret_cast<uintptr_t>(bytes);
  const bool inImage = at >= image && at + length <= image + headers->OptionalHeader.SizeOfImage;
  std::printf("in image %s\n", inImage ? "ok" : "BAD");
  ok = ok && inImage;
  CPackageReader reader;
  reader.Attach(bytes, length);
  PackageEntryList entries;
  if (reader.ReadFileList(&entries) != kOk) {
    std::printf("package refused\n");
    return 12;
  }
  std::wstring path;
  for (const PackageEntry& entry : entries) {
    if (entries.GetPath(entry, &path) != kOk) return 13;
    if (entry.IsDirectory()) {
      std::printf("<dir> %s\n", ToUtf8(path).c_str());
    } else {
      std::printf("%u %s\n", static_cast<unsigned>(entry.size), ToUtf8(path).c_str());
    }
  }
  if (argc > 1) {
    std::wstring destination = argv[1];
    if (destination.back() != L'\\') destination += L'\\';
    const bool extracted = reader.Extract(entries, L"", destination.c_str());
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
    std::printf("extract %s\npackage bytes %u\npeak private bytes %lu\n", extracted ? "ok" : "FAILED",
                static_cast<unsigned>(length), static_cast<unsigned long>(counters.PeakPagefileUsage));
    ok = ok && extracted;
  }
  std::fflush(stdout);
  return ok ? 0 : 1;
}
