#include "desktop/remote_api/handlers/resolve_profiler.hpp"

#include "base/text/lowercase.hpp"
#include "base/text/trim.hpp"

namespace desktop::remote_api {

std::optional<launch::ProfilerSpec>
resolve_profiler(const std::optional<std::string>& profiler,
                 std::optional<std::vector<std::string>> extra_args) {
  if (!profiler)
    return std::nullopt;
  launch::ProfilerSpec spec;
  spec.extra_args = std::move(extra_args).value_or(std::vector<std::string>{});
  const std::string name = base::text::to_lowercase(base::text::trim_whitespace(*profiler));
  if (name == "nsys" || name == "nsight") {
    spec.kind = launch::ProfilerKind::Nsys;
  } else if (name == "vtune") {
    spec.kind = launch::ProfilerKind::Vtune;
  } else {
    spec.kind = launch::ProfilerKind::Custom;
    spec.program = *profiler;
  }
  return spec;
}

} // namespace desktop::remote_api
