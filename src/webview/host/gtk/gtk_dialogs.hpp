// The system's file choosers (through GtkFileChooserNative, so a desktop portal serves them
// where one runs) and GTK message boxes.
#pragma once

#include "webview/host/native_dialogs.hpp"

#include <memory>

namespace webview {

std::unique_ptr<NativeDialogs> make_gtk_dialogs();

} // namespace webview
