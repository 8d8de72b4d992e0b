#include "webview/host/gtk/gtk_dialogs.hpp"

#include "webview/host/gtk/gtk_window.hpp"

#include <gtk/gtk.h>

namespace webview {
namespace {

GtkWindow* parent_of(Window* window) {
  auto* gtk = dynamic_cast<GtkHostWindow*>(window);
  return gtk != nullptr && gtk->widget() != nullptr ? GTK_WINDOW(gtk->widget()) : nullptr;
}

void add_filter(GtkFileChooser* chooser, const FileFilter& f) {
  GtkFileFilter* filter = gtk_file_filter_new();
  std::string label = f.name;
  for (const auto& ext : f.extensions) {
    const std::string pattern = ext == "*" ? "*" : "*." + ext;
    gtk_file_filter_add_pattern(filter, pattern.c_str());
    // File systems tell letter case apart; pictures named "A.PNG" are still pictures.
    if (ext != "*") {
      gchar* upper = g_ascii_strup(pattern.c_str(), -1);
      gtk_file_filter_add_pattern(filter, upper);
      g_free(upper);
    }
  }
  gtk_file_filter_set_name(filter, label.c_str());
  gtk_file_chooser_add_filter(chooser, filter);
}

struct FileRequest {
  FilesPicked done;
};

void on_file_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* request = static_cast<FileRequest*>(data);
  std::optional<std::vector<std::filesystem::path>> picked;
  if (response == GTK_RESPONSE_ACCEPT) {
    picked.emplace();
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* f = files; f != nullptr; f = f->next) {
      picked->emplace_back(static_cast<const char*>(f->data));
      g_free(f->data);
    }
    g_slist_free(files);
  }
  request->done(std::move(picked));
  delete request;
  g_object_unref(dialog);
}

struct MessageRequest {
  MessageAnswered done;
};

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* request = static_cast<MessageRequest*>(data);
  request->done(response >= 0 ? std::optional<std::size_t>(static_cast<std::size_t>(response))
                              : std::nullopt);
  delete request;
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

class GtkDialogs final : public NativeDialogs {
public:
  void pick_files(Window* parent, const FileDialogOptions& options, FilesPicked done) override {
    const bool save = options.mode == FileDialogOptions::Mode::Save;
    const GtkFileChooserAction action =
        save ? GTK_FILE_CHOOSER_ACTION_SAVE
             : (options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                  : GTK_FILE_CHOOSER_ACTION_OPEN);
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(options.title.empty() ? nullptr : options.title.c_str(),
                                    parent_of(parent), action, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, options.multiple);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    for (const auto& filter : options.filters)
      add_filter(chooser, filter);
    if (options.default_path) {
      std::error_code error;
      if (std::filesystem::is_directory(*options.default_path, error)) {
        gtk_file_chooser_set_current_folder(chooser, options.default_path->c_str());
      } else {
        if (options.default_path->has_parent_path())
          gtk_file_chooser_set_current_folder(chooser, options.default_path->parent_path().c_str());
        if (save)
          gtk_file_chooser_set_current_name(chooser, options.default_path->filename().c_str());
      }
    }
    g_signal_connect(dialog, "response", G_CALLBACK(on_file_response),
                     new FileRequest{std::move(done)});
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  }

  void show_message(Window* parent, const MessageDialogOptions& options,
                    MessageAnswered done) override {
    const GtkMessageType type =
        options.kind == MessageDialogOptions::Kind::Error     ? GTK_MESSAGE_ERROR
        : options.kind == MessageDialogOptions::Kind::Warning ? GTK_MESSAGE_WARNING
                                                              : GTK_MESSAGE_INFO;
    GtkWidget* dialog = gtk_message_dialog_new(parent_of(parent), GTK_DIALOG_MODAL, type,
                                               GTK_BUTTONS_NONE, "%s", options.message.c_str());
    if (!options.title.empty())
      gtk_window_set_title(GTK_WINDOW(dialog), options.title.c_str());
    for (std::size_t i = 0; i < options.buttons.size(); ++i)
      gtk_dialog_add_button(GTK_DIALOG(dialog), options.buttons[i].c_str(), static_cast<gint>(i));
    g_signal_connect(dialog, "response", G_CALLBACK(on_message_response),
                     new MessageRequest{std::move(done)});
    gtk_widget_show(dialog);
  }
};

} // namespace

std::unique_ptr<NativeDialogs> make_gtk_dialogs() {
  return std::make_unique<GtkDialogs>();
}

} // namespace webview
