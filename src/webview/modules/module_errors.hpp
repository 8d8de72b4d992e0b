// Refusals that more than one core module gives.
#pragma once

#include <string>

namespace webview {

// An icon argument that is not the resource id of an image a page holds.
struct NotAnImageId {
  std::string message() const { return "an icon is named by the resource id of an image"; }
};

} // namespace webview
