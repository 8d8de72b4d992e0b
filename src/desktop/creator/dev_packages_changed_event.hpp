// The payload of "dev-packages-changed-event": a project's dev-package links were changed other
// than through the window (the remote API), so the page reads them again, as it does after a
// link of its own.
#pragma once

#include <string>

#include "base/codec/descriptor.hpp"

namespace webview {
class AppHandle;
}

namespace desktop::creator {

struct DevPackagesChangedEvent {
  std::string target_id;
};

const base::codec::RecordDesc& describe(base::codec::Tag<DevPackagesChangedEvent>);

// A failed send is only logged.
void emit_dev_packages_changed(const webview::AppHandle& app, std::string target_id);

} // namespace desktop::creator
