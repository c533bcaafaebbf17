#pragma once
// A benchmark that did not do its real work fails the program, not only its own line.
#include <benchmark/benchmark.h>
#include <string>

inline int& BenchmarkFailures() {
    static int failures = 0;
    return failures;
}

inline void FailBenchmark(benchmark::State& state, const std::string& why) {
    ++BenchmarkFailures();
    state.SkipWithError(why.c_str());
}
