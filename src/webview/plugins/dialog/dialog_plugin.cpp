#include "webview/plugins/dialog/dialog_plugin.hpp"

#include "webview/app/app.hpp"
#include "webview/bridge/json_args.hpp"
#include "webview/bridge/page_message.hpp"
#include "webview/host/host.hpp"

namespace webview {
namespace {

using Json = nlohmann::json;

// The options object: under "options", or the arguments themselves.
const Json& options_of(const JsonArgs& args) {
  const Json& nested = args.raw("options");
  return nested.is_object() ? nested : args.value();
}

std::string text_of(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool flag_of(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

// A file filter that is not an object of a name and extensions.
struct BadFileFilter {
  std::string message() const { return "a file filter must be {name, extensions}"; }
};

std::expected<FileDialogOptions, BadFileFilter> file_options(const Json& o, bool save) {
  FileDialogOptions options;
  options.mode = save ? FileDialogOptions::Mode::Save : FileDialogOptions::Mode::Open;
  options.title = text_of(o, "title");
  if (const auto path = text_of(o, "defaultPath"); !path.empty())
    options.default_path = path;
  options.multiple = !save && flag_of(o, "multiple");
  options.directory = !save && flag_of(o, "directory");
  if (const auto filters = o.find("filters"); filters != o.end() && filters->is_array()) {
    for (const auto& f : *filters) {
      if (!f.is_object())
        return std::unexpected(BadFileFilter{});
      FileFilter filter{text_of(f, "name"), {}};
      if (const auto ext = f.find("extensions"); ext != f.end() && ext->is_array()) {
        for (const auto& e : *ext) {
          if (e.is_string())
            filter.extensions.push_back(e.get<std::string>());
        }
      }
      options.filters.push_back(std::move(filter));
    }
  }
  return options;
}

// The labels of a message box's buttons: a named set or the labels given.
std::vector<std::string> buttons_of(const Json& o) {
  const auto buttons = o.find("buttons");
  const std::string ok = text_of(o, "okButtonLabel").empty() ? "Ok" : text_of(o, "okButtonLabel");
  const std::string cancel =
      text_of(o, "cancelButtonLabel").empty() ? "Cancel" : text_of(o, "cancelButtonLabel");
  if (buttons != o.end() && buttons->is_string()) {
    const std::string set = buttons->get<std::string>();
    if (set == "OkCancel")
      return {ok, cancel};
    if (set == "YesNo")
      return {"Yes", "No"};
    if (set == "YesNoCancel")
      return {"Yes", "No", cancel};
  } else if (buttons != o.end() && buttons->is_object()) {
    std::vector<std::string> labels;
    for (const char* key : {"ok", "yes", "no", "cancel"}) {
      if (const auto label = text_of(*buttons, key); !label.empty())
        labels.push_back(label);
    }
    if (!labels.empty())
      return labels;
  }
  return {ok};
}

MessageDialogOptions::Kind kind_of(const Json& o) {
  const std::string kind = text_of(o, "kind");
  if (kind == "warning")
    return MessageDialogOptions::Kind::Warning;
  if (kind == "error")
    return MessageDialogOptions::Kind::Error;
  return MessageDialogOptions::Kind::Info;
}

} // namespace

void DialogPlugin::invoke(const AppHandle& app, Invocation inv) {
  auto args = JsonArgs::parse(inv.args_json, inv.command);
  if (!args) {
    inv.reply.reject_text(args.error().message());
    return;
  }
  NativeDialogs* dialogs = options_.dialogs ? options_.dialogs.get() : app.native_dialogs();
  if (dialogs == nullptr) {
    inv.reply.reject_text("dialogs cannot be shown without a display");
    return;
  }
  Window* parent = app.window(inv.caller.window_label);
  const Json& o = options_of(*args);
  if (inv.command == "open" || inv.command == "save") {
    auto options = file_options(o, inv.command == "save");
    if (!options) {
      inv.reply.reject_text(options.error().message());
      return;
    }
    dialogs->pick_files(parent, *options,
                        [reply = inv.reply, multiple = options->multiple](auto picked) {
                          if (!picked || picked->empty()) {
                            reply.resolve("null");
                          } else if (multiple) {
                            Json all = Json::array();
                            for (const auto& p : *picked)
                              all.push_back(p.string());
                            reply.resolve(dump_json(all));
                          } else {
                            reply.resolve(dump_json(Json(picked->front().string())));
                          }
                        });
  } else if (inv.command == "message") {
    MessageDialogOptions options;
    options.kind = kind_of(o);
    options.title = text_of(o, "title");
    options.message = text_of(args->value(), "message");
    if (options.message.empty())
      options.message = text_of(o, "message");
    options.buttons = buttons_of(o);
    dialogs->show_message(
        parent, options, [reply = inv.reply, labels = options.buttons](auto pressed) {
          // Closing the box any other way counts as its last button (the
          // cancelling one where there is one).
          const std::size_t index = pressed.value_or(labels.size() - 1);
          reply.resolve(json_quote(labels.at(std::min(index, labels.size() - 1))));
        });
  } else {
    inv.reply.reject_text(unknown_command_message(inv.reply.command()));
  }
}

std::unique_ptr<Plugin> make_dialog_plugin(DialogOptions options) {
  return std::make_unique<DialogPlugin>(std::move(options));
}

} // namespace webview
