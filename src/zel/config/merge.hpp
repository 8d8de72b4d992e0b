// Laying one file's overlay over a configuration: what the file states replaces what was
// there, member by member; lists are replaced whole, never merged.
#pragma once

#include "zel/config/config.hpp"
#include "zel/config/overlay.hpp"

namespace zel::config {

// A new `home_dir` also moves the three folders under it, explicit values of earlier files
// included; a folder given in the same file wins over the one derived from its home.
void apply_config_overlay(Config& config, const ConfigOverlay& overlay);

} // namespace zel::config
