#include "webview/host/gtk/page_batches.hpp"

#include <glib.h>

#include <atomic>

namespace webview {
namespace {

std::atomic<std::size_t> batches_made{0};
std::atomic<std::size_t> batches_held{0};

void free_text(gpointer text) {
  delete static_cast<std::string*>(text);
}

void free_counted(gpointer serialised) {
  g_bytes_unref(static_cast<GBytes*>(serialised));
  batches_held.fetch_sub(1, std::memory_order_relaxed);
}

// A string value over the text itself: its bytes are the text and the NUL after it, which
// std::string keeps, so that a batch of megabytes is neither copied nor checked here.
GVariant* string_over(std::string text) {
  auto* owned = new std::string(std::move(text));
  GBytes* bytes = g_bytes_new_with_free_func(owned->c_str(), owned->size() + 1, free_text, owned);
  GVariant* value = g_variant_new_from_bytes(G_VARIANT_TYPE_STRING, bytes, TRUE);
  g_bytes_unref(bytes);
  return value;
}

} // namespace

GVariant* counted_batch_arguments(std::string batch) {
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&args, "{sv}", "m", string_over(std::move(batch)));
  // Written out in one block, the form the web view reads it in: a value taken from it holds the
  // block, so the block is freed only once the arguments and every part taken from them are.
  GVariant* tree = g_variant_ref_sink(g_variant_builder_end(&args));
  GBytes* serialised = g_variant_get_data_as_bytes(tree);
  g_variant_unref(tree);
  batches_made.fetch_add(1, std::memory_order_relaxed);
  batches_held.fetch_add(1, std::memory_order_relaxed);
  GBytes* counted =
      g_bytes_new_with_free_func(g_bytes_get_data(serialised, nullptr),
                                 g_bytes_get_size(serialised), free_counted, serialised);
  GVariant* arguments = g_variant_new_from_bytes(G_VARIANT_TYPE("a{sv}"), counted, TRUE);
  g_bytes_unref(counted);
  return arguments;
}

std::size_t page_batches_made() {
  return batches_made.load(std::memory_order_relaxed);
}

std::size_t page_batches_held() {
  return batches_held.load(std::memory_order_relaxed);
}

} // namespace webview
