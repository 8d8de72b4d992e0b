// The system's file pickers and message boxes, shown over a window without blocking the main
// loop; each answers once through its callback, on the main thread.
#pragma once

#include "webview/host/window.hpp"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace webview {

struct FileFilter {
  std::string name;
  // Without the dot ("png"); "*" for any.
  std::vector<std::string> extensions;
};

struct FileDialogOptions {
  enum class Mode { Open, Save };
  Mode mode = Mode::Open;
  std::string title;
  std::optional<std::filesystem::path> default_path;
  std::vector<FileFilter> filters;
  bool multiple = false;
  bool directory = false;
};

struct MessageDialogOptions {
  enum class Kind { Info, Warning, Error };
  Kind kind = Kind::Info;
  std::string title;
  std::string message;
  // Button labels, left to right.
  std::vector<std::string> buttons;
};

// The chosen paths; none when the user cancelled.
using FilesPicked = std::function<void(std::optional<std::vector<std::filesystem::path>>)>;
// The index of the pressed button; none when the box was closed otherwise.
using MessageAnswered = std::function<void(std::optional<std::size_t>)>;

class NativeDialogs {
public:
  virtual ~NativeDialogs() = default;
  // Main thread. `parent` may be none.
  virtual void pick_files(Window* parent, const FileDialogOptions& options, FilesPicked done) = 0;
  virtual void show_message(Window* parent, const MessageDialogOptions& options,
                            MessageAnswered done) = 0;
};

} // namespace webview
