#include "desktop/commands/settings/frontend_error_report.hpp"

#include "base/codec/value_writer.hpp"
#include "base/log/log.hpp"

namespace desktop::commands {

namespace {

constexpr std::string_view kFrontendTarget = "frontend";

} // namespace

std::string frontend_error_line(const settings::FrontendError& error) {
  std::string line = error.title + ": " + error.message;
  if (error.context && !error.context->is_null()) {
    line += " | context=";
    line += base::codec::dump_compact(*error.context);
  }
  return line;
}

void report_frontend_error(const context::CommandContext&, settings::FrontendError error) {
  base::log::error(kFrontendTarget, "{}", frontend_error_line(error));
}

} // namespace desktop::commands
