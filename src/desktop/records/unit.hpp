// The success of an operation that has nothing to return.
#pragma once

namespace desktop {

// Written as JSON null.
struct Unit {};

} // namespace desktop
