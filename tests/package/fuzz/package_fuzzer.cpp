// Fuzz target: ReadFileList and Extract of arbitrary packages into a scratch
// directory. Whatever the input, nothing may appear beside the destination.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "package/package_reader.h"

namespace fs = std::filesystem;

namespace {

fs::path ScratchPath() {
  // The process id gives each fuzzing process a scratch directory of its own.
  return fs::temp_directory_path() / ("package_fuzz_" + std::to_string(::getpid()));
}

void RemoveScratch() {
  std::error_code ignored;
  fs::remove_all(ScratchPath(), ignored);
}

const fs::path& Scratch() {
  // Built once, on first use, with dest inside it. atexit removes the whole scratch directory when
  // the process ends.
  static const fs::path scratch = [] {
    fs::path path = ScratchPath();
    fs::create_directories(path / "dest");
    std::atexit(RemoveScratch);
    return path;
  }();
  return scratch;
}

void CheckNothingEscaped() {
  for (const fs::directory_entry& entry : fs::directory_iterator(Scratch())) {
    // Only dest may sit directly in the scratch directory. Anything else aborts, so the fuzzer
    // records the input as a crash.
    if (entry.path().filename() != "dest") {
      std::fprintf(stderr, "written outside the destination: %s\n", entry.path().c_str());
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Lengths over 32 bits cannot be passed to Attach's uint32_t.
  if (size == 0 || size > 0xFFFFFFFFu) return 0;
  CPackageReader reader;
  reader.Attach(data, static_cast<uint32_t>(size));
  PackageEntryList entries;
  (void)reader.ReadFileList(&entries);  // what was listed before a refusal is extracted too
  const fs::path dest = Scratch() / "dest";
  const std::wstring destination = dest.wstring() + L"/";
  reader.Extract(entries, L"", destination.c_str());
  std::wstring last;
  // A second, filtered extraction uses the path of the last listed entry, so the filter is always
  // tried with a name taken from the input itself.
  if (!entries.empty() && entries.GetPath(entries[entries.size() - 1], &last) == kOk) {
    reader.Extract(entries, last.c_str(), destination.c_str());
  }
  CheckNothingEscaped();
  std::error_code ignored;
  // dest is emptied and created again, so the next input starts from an empty destination.
  fs::remove_all(dest, ignored);
  fs::create_directories(dest, ignored);
  return 0;
}
