#include "base/toml/toml_value.hpp"

#include <algorithm>

namespace base::toml {

const TomlValue* TomlValue::find(std::string_view key) const {
  auto it = std::lower_bound(entries.begin(), entries.end(), key,
                             [](const TomlEntry& e, std::string_view k) { return e.key < k; });
  return it != entries.end() && it->key == key ? &it->value : nullptr;
}

} // namespace base::toml
