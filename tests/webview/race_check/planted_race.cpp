// Races on data of its own that it hands to GLib, as our code hands GLib its strings and lists,
// so that ThreadSanitizer reports at once, through the run's suppressions:
//   strdup   one thread writes a buffer while another copies it with g_strdup
//   slist    one thread reads a list node while another takes it out of the list, which frees it
// Each side runs in its own function, kept out of line so that the report names it. The two
// threads meet only through a relaxed flag, which orders nothing.
#include <glib.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <string_view>
#include <thread>

namespace {

std::atomic<bool> first_side_done{false};
char planted_buffer[64];
GSList* planted_list = nullptr;
// The list's node as the reading thread is handed it before it starts: the race is on the node
// alone, not on the list's head.
GSList* planted_node = nullptr;
int planted_item = 7;

void wait_for_the_first_side() {
  while (!first_side_done.load(std::memory_order_relaxed))
    std::this_thread::yield();
}

// Written byte by byte, as our code writes: a copy of a literal the compiler makes inline is
// not seen by the race checker.
[[gnu::noinline]] void write_the_planted_buffer() {
  constexpr std::string_view text = "written without a lock";
  for (std::size_t i = 0; i < text.size(); ++i)
    planted_buffer[i] = text[i];
  planted_buffer[text.size()] = '\0';
  first_side_done.store(true, std::memory_order_relaxed);
}

[[gnu::noinline]] void copy_the_planted_buffer() {
  wait_for_the_first_side();
  gchar* copy = g_strdup(planted_buffer);
  g_free(copy);
}

[[gnu::noinline]] void read_the_planted_node() {
  // Only the read matters: the volatile store keeps the compiler from dropping it.
  [[maybe_unused]] static void* volatile seen;
  seen = planted_node->data;
  first_side_done.store(true, std::memory_order_relaxed);
}

[[gnu::noinline]] void remove_the_planted_node() {
  wait_for_the_first_side();
  planted_list = g_slist_remove(planted_list, &planted_item);
}

} // namespace

int main(int argc, char** argv) {
  const std::string_view kind = argc > 1 ? argv[1] : "strdup";
  if (kind == "strdup") {
    std::thread writer(write_the_planted_buffer);
    copy_the_planted_buffer();
    writer.join();
  } else if (kind == "slist") {
    planted_list = g_slist_prepend(nullptr, &planted_item);
    planted_node = planted_list;
    std::thread reader(read_the_planted_node);
    remove_the_planted_node();
    reader.join();
  } else {
    std::fprintf(stderr, "unknown race '%.*s'\n", static_cast<int>(kind.size()), kind.data());
    return 2;
  }
  return 0;
}
