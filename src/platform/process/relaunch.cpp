#include "platform/process/relaunch.hpp"

#include "platform/process/self_process.hpp"

namespace platform {

std::error_code relaunch_self() {
  auto args = own_arguments();
  if (args.empty())
    args.push_back(own_executable().string());
  if (auto error = replace_process(own_executable(), args); !error)
    return {};
  return replace_process("/proc/self/exe", args);
}

} // namespace platform
