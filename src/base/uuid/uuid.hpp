// Random (version 4) UUIDs in their text form.
#pragma once

#include <string>

namespace base {

// "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx", lower-case hexadecimal, from the system's random
// source.
std::string new_uuid_v4();

} // namespace base
