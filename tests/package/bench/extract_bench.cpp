// Native extraction benchmarks (Google Benchmark). Not a test: it prints
// figures. Usage: package_bench PACKAGE_FILE [--benchmark_... flags]
// Compare each way's median with PlainWrites, the floor.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "extract_bench_core.h"

namespace {

// Holds the package bytes for the whole run; gBench keeps a pointer into them from Load onward.
std::vector<uint8_t> gPackage;
bench::ExtractBench gBench;

template <typename Way>
void Measure(benchmark::State& state, Way way) {
  // Each iteration empties the scratch directory outside the timed part, so every run writes into
  // a fresh tree.
  for (auto _ : state) {
    state.PauseTiming();
    gBench.Reset();
    state.ResumeTiming();
    // A failed write marks the benchmark as errored instead of reporting a time.
    if (!way()) state.SkipWithError("writing failed");
  }
  // Each iteration writes every file once, so bytes processed is iterations × the package's total
  // file bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gBench.TotalBytes()));
}

void BM_PlainWrites(benchmark::State& state) { Measure(state, [] { return gBench.PlainWrites(); }); }
void BM_Extract(benchmark::State& state) { Measure(state, [] { return gBench.Extract(); }); }
void BM_Stdio16K(benchmark::State& state) { Measure(state, [] { return gBench.Stdio16K(); }); }
void BM_WritePieces(benchmark::State& state) {
  // The piece size comes from the Arg values registered below, from 16 KiB to 1 MiB.
  const size_t piece = static_cast<size_t>(state.range(0));
  Measure(state, [piece] { return gBench.WritePieces(piece); });
}

}  // namespace

BENCHMARK(BM_PlainWrites)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Extract)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Stdio16K)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WritePieces)->Arg(16 << 10)->Arg(64 << 10)->Arg(256 << 10)->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: package_bench PACKAGE_FILE [benchmark flags]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  // The whole package is read into memory so that timing measures only writing.
  gPackage.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const auto scratch = std::filesystem::temp_directory_path() /
                       ("package_bench_" + std::to_string(::getpid()));
  if (!gBench.Load(gPackage.data(), static_cast<uint32_t>(gPackage.size()), scratch)) {
    std::fprintf(stderr, "package_bench: %s: not a valid package\n", argv[1]);
    return 1;
  }
  std::printf("%zu files, %llu bytes\n", gBench.FileCount(),
              static_cast<unsigned long long>(gBench.TotalBytes()));
  // Google Benchmark expects the program name first and rejects unknown arguments. Replacing the
  // package path with the program name and passing argv + 1 drops the path: {prog, pkg, --flag}
  // becomes {prog, --flag} with a count of 2.
  argv[1] = argv[0];
  int benchArgc = argc - 1;
  benchmark::Initialize(&benchArgc, argv + 1);
  benchmark::RunSpecifiedBenchmarks();
  std::error_code ignored;
  // Errors while removing the scratch tree are ignored; the figures are already printed.
  std::filesystem::remove_all(scratch, ignored);
  return 0;
}
