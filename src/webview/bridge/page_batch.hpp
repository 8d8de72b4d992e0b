// Messages to a page travel to its bridge script in batches: one string per batch, since a
// script call takes its arguments as values the web process converts one by one, and a
// dictionary of many strings costs far more to pass than one string of the same text.
#pragma once

#include <span>
#include <string>

namespace webview {

// The messages, in order, each as "{length}:{text}": the length is the text's in UTF-16 code
// units (the page's measure of a string), the text the message made valid UTF-8 without NUL
// characters (each ill-formed part and each NUL becomes U+FFFD).
std::string frame_page_batch(std::span<const std::string> messages);

// The page's half: the script body that takes batch `m` apart and hands each message to the
// bridge script's receiver, in order; a message whose handling throws does not stop the rest.
extern const char* const kPageBatchReceiver;

} // namespace webview
