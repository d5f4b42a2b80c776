// Load + Expand of generated scripts at 1x, 4x and 16x (Google Benchmark).
// "s_per_MB" is the time per megabyte of script: it should stay flat.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "script/path_macros.h"
#include "script/setup_script.h"
#include "script_generator.h"

namespace {

void LoadAndExpand(benchmark::State& state) {
  const std::string script = GenerateScript(static_cast<int>(state.range(0)));
  CStandardFolders folders(true);
  for (auto _ : state) {
    CSetupScript model(LangEnUs);
    if (model.LoadText(script.data(), script.size()) != kOk ||
        !model.DefinePathMacros("C:\\Temp\\Package\\", &folders) || model.Expand() != kOk) {
      state.SkipWithError("the generated script did not expand");
      return;
    }
    benchmark::DoNotOptimize(model.ExpandedDocument());
  }
  const double megabytes = script.size() / 1e6;
  state.counters["MB"] = megabytes;
  state.counters["s_per_MB"] = benchmark::Counter(
      megabytes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(LoadAndExpand)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
