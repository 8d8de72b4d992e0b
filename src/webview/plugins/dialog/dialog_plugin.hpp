// The dialog plugin: a page asks for the system's file pickers ("open", "save") and message
// boxes ("message"); the answer comes when the user has chosen. The dialogs are the host's,
// or those given in the options.
#pragma once

#include "webview/app/plugin.hpp"
#include "webview/host/native_dialogs.hpp"

#include <memory>

namespace webview {

struct DialogOptions {
  // Dialogs to use instead of the host's (tests).
  std::shared_ptr<NativeDialogs> dialogs;
};

class DialogPlugin final : public Plugin {
public:
  static constexpr std::string_view kName = "dialog";

  explicit DialogPlugin(DialogOptions options) : options_(std::move(options)) {}

  std::string_view name() const override { return kName; }
  void invoke(const AppHandle& app, Invocation invocation) override;

private:
  DialogOptions options_;
};

std::unique_ptr<Plugin> make_dialog_plugin(DialogOptions options = {});

} // namespace webview
