// The front-end's typed declarations (`frontend/src/lib/bindings.ts`), written from the
// bindings builder: a `commands` object with one async method per command, an `events` table
// with a typed wrapper per event, and a TypeScript type for every described type.
#pragma once

#include <string>

#include "desktop/bindings/builder.hpp"

namespace desktop::bindings {

std::string typescript_bindings(const BindingsBuilder& builder);

} // namespace desktop::bindings
