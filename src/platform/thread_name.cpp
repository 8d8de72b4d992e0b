#include "platform/thread_name.hpp"

#include <pthread.h>

#include <algorithm>
#include <string>

namespace platform {

void set_current_thread_name(std::string_view name) {
  constexpr std::size_t kMaxNameBytes = 15;
  std::string cut(name.substr(0, std::min(name.size(), kMaxNameBytes)));
  pthread_setname_np(pthread_self(), cut.c_str());
}

} // namespace platform
