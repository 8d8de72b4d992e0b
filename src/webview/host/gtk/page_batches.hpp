// The batches of messages the GTK host hands its web views, counted until the web view has let
// each go. A batch kept for ever shows only to the leak check, which a normal build lacks; the
// count is what lets any test see one.
#pragma once

#include <cstddef>
#include <string>

typedef struct _GVariant GVariant;

namespace webview {

// The arguments of the page's batch receiver, {"m": batch}, as one block counted until it is
// freed: a new floating reference. `batch` must be valid UTF-8 without NUL characters, as
// frame_page_batch makes it.
GVariant* counted_batch_arguments(std::string batch);

// Batches made so far, and those of them not yet freed.
std::size_t page_batches_made();
std::size_t page_batches_held();

} // namespace webview
