#pragma once
// Median wall time of a call, for the ratio lines the benchmarks print
// beside Google Benchmark's own figures.

#include <algorithm>
#include <chrono>
#include <vector>

template <typename F>
double MedianMicros(F&& f, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
  return times[runs / 2];
}
