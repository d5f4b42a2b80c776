// Extraction benchmark for Windows and Wine, timing itself. Built into a
// setup executable with the benchmark payload as its package, so it reads
// the package exactly as the product does: from its own mapped resource.
//
//   package_bench_setup.exe [ROUNDS]
//
// Every round runs every way once, in turn, into a fresh directory; the
// medians are printed with their ratio to the floor (PlainWrites).
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "extract_bench_core.h"
#include "package/package_format.h"
#include "package/win/package_resource.h"

namespace {

// One measured way: its printed label, the call that runs it once, and one time in seconds per
// round, appended in round order.
struct Way {
  const char* name;
  std::function<bool()> run;
  std::vector<double> seconds;
};

// The vector is taken by value, so sorting leaves the caller's samples in round order. With an
// even count the upper middle value is taken: {4, 1, 3, 2} sorts to {1, 2, 3, 4}, and index 4/2 =
// 2 gives 3.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // _wtoi gives 0 for text that is not a number, and std::max lifts that to 1, so "0" or "x" still
  // runs one round. With no argument there are 15 rounds, so every Way gets at least one sample
  // for Median.
  const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 15;
  const uint8_t* package = nullptr;
  uint32_t length = 0;
  if (!LoadPackageResource(kPackageResourceId, &package, &length)) {
    std::fprintf(stderr, "no package resource\n");
    return 1;
  }
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  // The process id in the name keeps two benchmarks running at once out of each other's
  // directories.
  const std::wstring scratch =
      std::wstring(temp) + L"package_bench_" + std::to_wstring(::GetCurrentProcessId());
  // cb must hold the structure's size before the call. PagefileUsage is read before Load, so the
  // growth printed at the end covers loading and every round.
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
  const size_t privateAtStart = counters.PagefileUsage;
  bench::ExtractBench bench;
  if (!bench.Load(package, length, scratch)) {
    std::fprintf(stderr, "package refused\n");
    return 1;
  }
  std::printf("%zu files, %llu bytes, %d rounds\n", bench.FileCount(),
              static_cast<unsigned long long>(bench.TotalBytes()), rounds);
  // The floor must stay first, because every ratio is divided by ways[0]'s median. The piece sizes
  // are 16 << 10 = 16384, 64 << 10 = 65536, 256 << 10 = 262144 and 1 << 20 = 1048576 bytes.
  std::vector<Way> ways = {
      {"PlainWrites (floor)", [&] { return bench.PlainWrites(); }, {}},
      {"Extract", [&] { return bench.Extract(); }, {}},
      {"Stdio16K", [&] { return bench.Stdio16K(); }, {}},
      {"WritePieces/16K", [&] { return bench.WritePieces(16 << 10); }, {}},
      {"WritePieces/64K", [&] { return bench.WritePieces(64 << 10); }, {}},
      {"WritePieces/256K", [&] { return bench.WritePieces(256 << 10); }, {}},
      {"WritePieces/1M", [&] { return bench.WritePieces(1 << 20); }, {}},
  };
  for (int round = 0; round < rounds; ++round) {
    for (Way& way : ways) {
      // Reset runs before the clock starts, so emptying the output is never timed and each way
      // writes into an empty directory.
      bench.Reset();
      const auto start = std::chrono::steady_clock::now();
      if (!way.run()) {
        std::fprintf(stderr, "%s failed\n", way.name);
        return 1;
      }
      way.seconds.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
  }
  // Reset empties the scratch directory first, because RemoveDirectoryW only removes an empty one.
  bench.Reset();
  ::RemoveDirectoryW(scratch.c_str());
  // The floor's own ratio prints as 1.000. MB/s is total bytes over median seconds over 1e6:
  // 50,000,000 bytes in 0.1 s gives 500 MB/s.
  const double floor = Median(ways[0].seconds);
  for (const Way& way : ways) {
    const double median = Median(way.seconds);
    std::printf("%-22s median %7.2f ms  %7.1f MB/s  ratio %.3f\n", way.name, median * 1e3,
                bench.TotalBytes() / median / 1e6, median / floor);
  }
  ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
  std::printf("package %u bytes; private bytes at start %lu, peak %lu (growth %lu)\n", length,
              static_cast<unsigned long>(privateAtStart),
              static_cast<unsigned long>(counters.PeakPagefileUsage),
              static_cast<unsigned long>(counters.PeakPagefileUsage - privateAtStart));
  return 0;
}
