// Cost of one log line: redaction of the message and the full line format, for a plain
// message and one that every rule rewrites.
#include "desktop/redaction/redact.hpp"
#include "desktop/shell/logging.hpp"

#include <benchmark/benchmark.h>

namespace {

constexpr std::string_view kPlain =
    "Resolved 14 packages for project 42 in 118 ms (registry main, cache hit)";
constexpr std::string_view kBusy =
    "GET https://api.example.com/v1/user?code=abc123&state=xyz failed for ann@example.com "
    "with Authorization: Bearer eyJhbGciOi.eyJzdWIiOi.c2lnbmF0 at /home/bob/proj, "
    "{\"apiKey\": \"k-123\"}";

void BM_RedactPlain(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(desktop::redaction::redact(kPlain, "/home/ann"));
}
BENCHMARK(BM_RedactPlain);

void BM_RedactBusy(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(desktop::redaction::redact(kBusy, "/home/ann"));
}
BENCHMARK(BM_RedactBusy);

void BM_FormatLogLine(benchmark::State& state) {
  const base::log::Record record{base::time::clock().now(), "zel_core::registry",
                                 base::log::Level::Info, kPlain};
  for (auto _ : state)
    benchmark::DoNotOptimize(desktop::shell::format_log_line(record));
}
BENCHMARK(BM_FormatLogLine);

} // namespace

BENCHMARK_MAIN();
