// Command surface figures: describing every type and building the registry at start-up
// (goal: under 2 ms), and what dispatching a no-op command through the table adds over the
// bare answer of a bridge call (goal: under 5 us).
#include <benchmark/benchmark.h>

#include <string>

#include "desktop/bindings/builder.hpp"
#include "desktop/bindings/dispatch.hpp"
#include "desktop/context/command_context.hpp"
#include "webview/bridge/reply.hpp"

namespace {

using namespace desktop::bindings;

// The run sequence's whole share: the rows of the table, the 140 registry entries with every
// type they name described, and the 22 events registered and described.
void BM_StartUpBindings(benchmark::State& state) {
  for (auto _ : state) {
    auto table = make_command_table();
    auto builder = build_bindings();
    benchmark::DoNotOptimize(table);
    benchmark::DoNotOptimize(builder);
  }
}
BENCHMARK(BM_StartUpBindings)->Unit(benchmark::kMicrosecond);

// The bare bridge's own part of an answer: a reply created and resolved into its sink.
void BM_BareReply(benchmark::State& state) {
  std::size_t answered = 0;
  for (auto _ : state) {
    webview::Reply reply([&](bool ok, std::string json) { answered += json.size(); }, "noop");
    reply.resolve("null");
  }
  benchmark::DoNotOptimize(answered);
}
BENCHMARK(BM_BareReply);

// The same answer through the table: lookup, arguments read by our reader, handler, result
// written by the codec.
void BM_DispatchNoop(benchmark::State& state) {
  std::size_t answered = 0;
  const desktop::context::CommandContext context;
  for (auto _ : state) {
    webview::Reply reply([&](bool ok, std::string json) { answered += json.size(); },
                         "sidefx_get_platform_id");
    dispatch_command(context, "sidefx_get_platform_id", "{}", reply);
  }
  benchmark::DoNotOptimize(answered);
}
BENCHMARK(BM_DispatchNoop);

// A call whose record argument is read: report_frontend_error with no logger installed.
void BM_DispatchRecordArgument(benchmark::State& state) {
  std::size_t answered = 0;
  const desktop::context::CommandContext context;
  for (auto _ : state) {
    webview::Reply reply([&](bool ok, std::string json) { answered += json.size(); },
                         "report_frontend_error");
    dispatch_command(context, "report_frontend_error",
                     R"({"error":{"title":"Upload failed","message":"boom","context":null}})",
                     reply);
  }
  benchmark::DoNotOptimize(answered);
}
BENCHMARK(BM_DispatchRecordArgument);

} // namespace

BENCHMARK_MAIN();
