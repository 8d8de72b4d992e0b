// The framework's "event" module: pages listen to events, end a subscription, and emit to all
// windows or to one.
#pragma once

#include "webview/bridge/invocation.hpp"

namespace webview {

class EventHub;

// Serves "plugin:event|{listen,unlisten,emit,emit_to}" for a call that passed the check.
void serve_event_command(EventHub& events, Invocation invocation);

} // namespace webview
