// The unit of work the runtime's pools run: a callable that may own what it captures.
#pragma once

#include <functional>

namespace base::runtime {

using Job = std::move_only_function<void()>;

} // namespace base::runtime
