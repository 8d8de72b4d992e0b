// Runs the GTK host's main loop with one task, posted as the application posts its own main-loop
// work, that leaks what the argument names; then ends normally, so that LeakSanitizer reports
// at the exit:
//   block      a block from malloc
//   gobject    a GLib object never released, of a size nothing else has (seen only with
//              G_SLICE=always-malloc: GLib's own slices hide it otherwise)
#include "webview/host/gtk/gtk_host.hpp"

#include <glib-object.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// The test looks for this size and this function in the report.
constexpr std::size_t kPlantedBytes = 4321;

// Each kept out of line so that the report's stack names it. A volatile store keeps the
// compiler from dropping the allocation; the pointer is then lost.
[[gnu::noinline]] void leak_a_block_in_a_main_loop_task() {
  [[maybe_unused]] static void* volatile escaped;
  escaped = std::malloc(kPlantedBytes);
  escaped = nullptr;
}

// 200 bytes, small enough that GLib would hand it out from its slices.
struct PlantedObject {
  GObject parent;
  char payload[176];
};
struct PlantedObjectClass {
  GObjectClass parent_class;
};
G_DEFINE_TYPE(PlantedObject, planted_object, G_TYPE_OBJECT)
void planted_object_class_init(PlantedObjectClass*) {}
void planted_object_init(PlantedObject*) {}

[[gnu::noinline]] void leak_a_gobject_in_a_main_loop_task() {
  [[maybe_unused]] static GObject* volatile escaped;
  escaped = G_OBJECT(g_object_new(planted_object_get_type(), nullptr));
  escaped = nullptr;
}

} // namespace

int main(int argc, char** argv) {
  const std::string_view kind = argc > 1 ? argv[1] : "block";
  void (*plant)() = nullptr;
  if (kind == "block")
    plant = &leak_a_block_in_a_main_loop_task;
  else if (kind == "gobject")
    plant = &leak_a_gobject_in_a_main_loop_task;
  if (plant == nullptr) {
    std::fprintf(stderr, "unknown leak '%.*s'\n", static_cast<int>(kind.size()), kind.data());
    return 2;
  }
  auto host = webview::make_gtk_host();
  if (!host) {
    std::fprintf(stderr, "%s\n", host.error().message().c_str());
    return 2;
  }
  webview::Host& loop = **host;
  loop.run_on_main([&loop, plant] {
    plant();
    loop.exit(0);
  });
  return loop.run();
}
