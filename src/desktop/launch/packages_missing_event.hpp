// The payload of "project-packages-missing-event".
#pragma once

#include <cstdint>
#include <string>

#include "base/codec/descriptor.hpp"

namespace webview {
class AppHandle;
}

namespace desktop::launch {

struct ProjectPackagesMissingEvent {
  std::string project_id;
  std::string name;
  std::uint64_t package_count = 0;
};

const base::codec::RecordDesc& describe(base::codec::Tag<ProjectPackagesMissingEvent>);

// "project-packages-missing-event"; a failed send is only logged.
void emit_project_packages_missing(const webview::AppHandle& app,
                                   ProjectPackagesMissingEvent event);

} // namespace desktop::launch
