// Reading and writing a list of 10,000 records the size of an application error (code,
// message, status, details with a blocker list) with the record codec, beside a bare
// nlohmann DOM parse and dump of the same text. The typed reader builds no document, so it
// should keep up with the bare parse; compact writing should keep up with the dump.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/codec/codec.hpp"
#include "base/codec/json.hpp"
#include "desktop/records/app_error.hpp"

namespace {

// An application error as the cloud client sees one: readable, unlike AppError itself.
struct Row {
  desktop::ErrorCode code = desktop::ErrorCode::ApiError;
  std::string message;
  std::optional<std::uint16_t> status;
  std::optional<desktop::PackageNotPublishable> details;
};

const base::codec::RecordDesc& describe(base::codec::Tag<Row>) {
  using base::codec::field;
  static const base::codec::RecordDesc desc = base::codec::record<Row>(
      "Row", {field<&Row::code>("code"), field<&Row::message>("message"),
              field<&Row::status>("status"), field<&Row::details>("details")});
  return desc;
}

std::vector<Row> make_rows(std::size_t n) {
  std::vector<Row> rows;
  rows.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    Row r;
    r.code = static_cast<desktop::ErrorCode>(i % 12);
    r.message = "Team project save rejected: package studio-" + std::to_string(i % 97) + "/tool-" +
                std::to_string(i) + " is not published \"yet\"";
    if (i % 3)
      r.status = static_cast<std::uint16_t>(400 + i % 30);
    if (i % 2) {
      desktop::PackageNotPublishable d;
      d.blockers.push_back(
          {"studio/tool-" + std::to_string(i), "tool-" + std::to_string(i), "NOT_PUBLISHED"});
      d.blockers.push_back({"bad path " + std::to_string(i), std::nullopt, "NOT_FOUND"});
      r.details = std::move(d);
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

template <class F> double best_ms(int runs, F&& f) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    f();
    auto end = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
  }
  return best;
}

} // namespace

int main() {
  const auto rows = make_rows(10000);
  const std::string text = base::codec::write_compact(rows);
  const auto dom = nlohmann::json::parse(text);
  std::printf("records: %zu, text: %zu bytes\n", rows.size(), text.size());

  std::size_t sink = 0;
  const int runs = 15;
  double read_typed = best_ms(runs, [&] {
    auto r = base::codec::read_json<std::vector<Row>>(text);
    if (!r)
      std::printf("read failed: %s\n", r.error().message().c_str());
    sink += r->size();
  });
  double read_dom = best_ms(runs, [&] { sink += nlohmann::json::parse(text).size(); });
  double write_typed = best_ms(runs, [&] { sink += base::codec::write_compact(rows).size(); });
  double write_dom = best_ms(runs, [&] { sink += dom.dump().size(); });

  std::printf("typed read      %8.2f ms\n", read_typed);
  std::printf("nlohmann parse  %8.2f ms\n", read_dom);
  std::printf("compact write   %8.2f ms\n", write_typed);
  std::printf("nlohmann dump   %8.2f ms\n", write_dom);
  std::printf("read ratio  (nlohmann parse / typed read):    %.2fx\n", read_dom / read_typed);
  std::printf("write ratio (nlohmann dump / compact write):  %.2fx\n", write_dom / write_typed);
  return sink == 0;
}
