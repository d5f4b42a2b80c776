// How much memory ReadFileList takes for forged packages of many small
// entries, as a multiple of the package's own size. Prints figures; it is
// not a test.
//
//   package_list_memory [ENTRIES]      (200000 when not given)
//
// The figure is the peak of the bytes the listing holds through operator
// new at once, the package itself not counted; off Windows also the growth
// of the process's peak resident memory.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <new>
#include <string>
#include <vector>

#ifdef __linux__
#include <malloc.h>

#include <fstream>
#endif

#include "package/package_reader.h"
#include "package/package_writer.h"

namespace {

// Every block carries its size in front, so that frees can be counted.
constexpr size_t kHeader = alignof(std::max_align_t);
size_t gLive = 0;
size_t gPeak = 0;

void* CountedAllocate(size_t size) {
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (!block) return nullptr;
  *reinterpret_cast<size_t*>(block) = size;
  gLive += size;
  if (gLive > gPeak) gPeak = gLive;
  return block + kHeader;
}

void CountedFree(void* pointer) {
  if (!pointer) return;
  unsigned char* block = static_cast<unsigned char*>(pointer) - kHeader;
  gLive -= *reinterpret_cast<size_t*>(block);
  std::free(block);
}

}  // namespace

void* operator new(size_t size) {
  if (void* pointer = CountedAllocate(size)) return pointer;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return CountedAllocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return CountedAllocate(size); }
void operator delete(void* pointer) noexcept { CountedFree(pointer); }
void operator delete[](void* pointer) noexcept { CountedFree(pointer); }
void operator delete(void* pointer, size_t) noexcept { CountedFree(pointer); }
void operator delete[](void* pointer, size_t) noexcept { CountedFree(pointer); }

namespace {

// Writes straight into a buffer of the exact size, so that forging leaves
// no spare capacity behind.
class SizingSink : public PackageSink {
 public:
  bool Write(const void*, size_t size) override {
    bytes += size;
    return true;
  }
  size_t bytes = 0;
};

class BufferSink : public PackageSink {
 public:
  explicit BufferSink(std::vector<uint8_t>* buffer) : buffer_(buffer) {}
  bool Write(const void* data, size_t size) override {
    const auto* bytes = static_cast<const uint8_t*>(data);
    buffer_->insert(buffer_->end(), bytes, bytes + size);
    return true;
  }

 private:
  std::vector<uint8_t>* buffer_;
};

using Shape = std::function<bool(CPackageWriter*)>;

std::vector<uint8_t> Forge(const Shape& shape) {
  SizingSink sizing;
  CPackageWriter measure(&sizing);
  if (!shape(&measure) || !measure.Finish()) return {};
  std::vector<uint8_t> package;
  package.reserve(sizing.bytes);
  BufferSink sink(&package);
  CPackageWriter writer(&sink);
  if (!shape(&writer) || !writer.Finish()) return {};
  return package;
}

bool Files(CPackageWriter* writer, size_t count, const std::string& name) {
  for (size_t i = 0; i < count; ++i) {
    if (!writer->OpenFile(name) || !writer->CloseFile()) return false;
  }
  return true;
}

bool EmptyDirectories(CPackageWriter* writer, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (!writer->OpenDirectory("e") || !writer->CloseDirectory()) return false;
  }
  return true;
}

// "\" and 258 characters: the longest directory path a package may hold.
const std::string kLongestDirectory(258, 'd');

#ifdef __linux__
size_t StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::strtoul(line.c_str() + std::string(field).size(), nullptr, 10);
  }
  return 0;
}
#endif

void Measure(const char* what, const Shape& shape) {
  const std::vector<uint8_t> package = Forge(shape);
  if (package.empty()) {
    std::printf("%-48s  cannot be forged\n", what);
    return;
  }
#ifdef __linux__
  malloc_trim(0);  // what earlier packages freed must not count as resident
  std::ofstream("/proc/self/clear_refs") << "5";  // restarts the peak resident size
  const size_t residentBefore = StatusKilobytes("VmRSS:");
#endif
  CPackageReader reader;
  reader.Attach(package.data(), static_cast<uint32_t>(package.size()));
  const size_t liveBefore = gLive;
  gPeak = gLive;
  size_t listed = 0;
  ResultCode result;
  {
    PackageEntryList entries;
    result = reader.ReadFileList(&entries);
    listed = entries.size();
  }
  const double peak = static_cast<double>(gPeak - liveBefore);
  const double size = static_cast<double>(package.size());
  std::printf("%-48s %8.2f MB %8zu entries  result 0x%08X  peak %8.2f MB = %6.2f x package",
              what, size / 1e6, listed, static_cast<unsigned>(result), peak / 1e6, peak / size);
#ifdef __linux__
  const double resident =
      (static_cast<double>(StatusKilobytes("VmHWM:")) - static_cast<double>(residentBefore)) * 1024;
  std::printf("  (resident %8.2f MB = %6.2f x)", resident / 1e6, resident / size);
#endif
  std::printf("\n");
  std::fflush(stdout);
}

int Run(size_t count) {
  std::printf("wchar_t is %u bytes\n", static_cast<unsigned>(sizeof(wchar_t)));
  Measure("empty files \"a\" below a 259-character path", [count](CPackageWriter* writer) {
    return writer->OpenDirectory(kLongestDirectory) && Files(writer, count, "a") &&
           writer->CloseDirectory();
  });
  Measure("empty directories below a 259-character path", [count](CPackageWriter* writer) {
    return writer->OpenDirectory(kLongestDirectory.substr(2)) && EmptyDirectories(writer, count) &&
           writer->CloseDirectory();
  });
  Measure("empty files in 129 nested directories", [count](CPackageWriter* writer) {
    constexpr size_t kLevels = 129;  // "\d" each: 258 characters
    for (size_t level = 0; level < kLevels; ++level) {
      if (!writer->OpenDirectory("d") || !Files(writer, count / kLevels, "a")) return false;
    }
    for (size_t level = 0; level < kLevels; ++level) {
      if (!writer->CloseDirectory()) return false;
    }
    return true;
  });
  Measure("empty files with 259-byte names (a tenth as many)", [count](CPackageWriter* writer) {
    return writer->OpenDirectory("PackageFiles") && Files(writer, count / 10, std::string(259, 'n')) &&
           writer->CloseDirectory();
  });
  return 0;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) { return Run(argc > 1 ? std::wcstoul(argv[1], nullptr, 10) : 200000); }
#else
int main(int argc, char** argv) { return Run(argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200000); }
#endif
