// The JavaScript values the GTK host takes from its pages, counted until the engine frees them.
// A value never released is no leak to the leak check: the engine's wrapper tables keep it
// reachable. The count is what can show one.
#pragma once

#include <cstddef>

typedef struct _JSCValue JSCValue;

namespace webview {

// Counts `value`, a reference the caller owns and must release, until it is freed; returns it.
JSCValue* counted_page_value(JSCValue* value);

// Values taken so far, and those of them not yet freed.
std::size_t page_values_taken();
std::size_t page_values_held();

} // namespace webview
