// Benchmark entry: a hermetic environment, one GTK init, then the registered benchmarks.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <cstdio>

#include "tests/support/test_environment.h"

int main(int argc, char** argv) {
  const auto home = tests::EnterHermeticEnvironment("zw-bench");
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display: run the benchmarks under Xvfb\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return 0;
}
