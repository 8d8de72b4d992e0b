#include "webview/host/gtk/page_values.hpp"

#include <jsc/jsc.h>

#include <atomic>

namespace webview {
namespace {

std::atomic<std::size_t> values_taken{0};
std::atomic<std::size_t> values_held{0};

void on_page_value_freed(gpointer, GObject*) {
  values_held.fetch_sub(1, std::memory_order_relaxed);
}

} // namespace

JSCValue* counted_page_value(JSCValue* value) {
  if (value == nullptr)
    return nullptr;
  values_taken.fetch_add(1, std::memory_order_relaxed);
  values_held.fetch_add(1, std::memory_order_relaxed);
  g_object_weak_ref(G_OBJECT(value), on_page_value_freed, nullptr);
  return value;
}

std::size_t page_values_taken() {
  return values_taken.load(std::memory_order_relaxed);
}

std::size_t page_values_held() {
  return values_held.load(std::memory_order_relaxed);
}

} // namespace webview
