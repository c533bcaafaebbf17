// The benchmarks' main: one QApplication, on the offscreen platform unless told otherwise.
#include <QApplication>
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return BenchmarkFailures() ? 1 : 0;
}
