// The run sequence: where the application begins. It assembles the application on the main
// thread (panic hook, typed bindings, plugins, managed state, invoke handler, setup hook, the
// build-time context made on a thread of its own) and then hands that thread to the event loop
// for the rest of the process's life.
#pragma once

#include <optional>

#include "platform/single_instance/instance_claim.hpp"

namespace desktop::shell {

// Returns the event loop's exit code. `claim` is the single-instance claim the program made
// before it loaded the application.
int run(std::optional<platform::single_instance::ClaimHandles> claim);

} // namespace desktop::shell
