// The process plugin: a page ends the application ("exit", with an exit code) or starts it
// again with the same arguments ("restart").
#pragma once

#include "webview/app/plugin.hpp"

#include <memory>

namespace webview {

class ProcessPlugin final : public Plugin {
public:
  static constexpr std::string_view kName = "process";
  std::string_view name() const override { return kName; }
  void invoke(const AppHandle& app, Invocation invocation) override;
};

std::unique_ptr<Plugin> make_process_plugin();

} // namespace webview
