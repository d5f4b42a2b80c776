// Load + Expand of the generated scripts, timed by hand: the same figures as
// the Google Benchmark target, for hosts without that library (the Windows
// build, run under Wine).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "script/path_macros.h"
#include "script/setup_script.h"
#include "script_generator.h"

namespace {

// Median of several runs of about half a second each, in seconds per run.
double SecondsPerRun(const std::string& script) {
  using Clock = std::chrono::steady_clock;
  CStandardFolders folders(true);
  std::vector<double> samples;
  for (int sample = 0; sample < 5; ++sample) {
    int runs = 0;
    const Clock::time_point start = Clock::now();
    double elapsed = 0;
    do {
      CSetupScript model(LangEnUs);
      if (model.LoadText(script.data(), script.size()) != kOk ||
          !model.DefinePathMacros("C:\\Temp\\Package\\", &folders) || model.Expand() != kOk) {
        return -1;
      }
      ++runs;
      elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < 0.5);
    samples.push_back(elapsed / runs);
  }
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

}  // namespace

int RunTimings() {
  std::printf("%-6s %10s %14s %12s\n", "scale", "MB", "ms per run", "ms per MB");
  for (int scale : {1, 4, 16}) {
    const std::string script = GenerateScript(scale);
    const double seconds = SecondsPerRun(script);
    if (seconds < 0) {
      std::printf("%-6d the generated script did not expand\n", scale);
      return 1;
    }
    const double megabytes = script.size() / 1e6;
    std::printf("%-6d %10.3f %14.2f %12.2f\n", scale, megabytes, seconds * 1e3,
                seconds * 1e3 / megabytes);
  }
  return 0;
}

#ifdef _WIN32
int wmain() { return RunTimings(); }
#else
int main() { return RunTimings(); }
#endif
