// The Houdini edition a project is launched with on this machine. Only real overrides have a
// row; a project on "auto" has none.
#pragma once

#include <expected>
#include <map>
#include <string>
#include <string_view>

#include "base/codec/descriptor.hpp"
#include "desktop/db/mod.hpp"

namespace desktop::db {

enum class HoudiniEdition { Auto, Core, Fx, Indie, Apprentice };

// Written and read as its lower-case name, as houdini_edition_name gives it.
const base::codec::EnumDesc& describe(base::codec::Tag<HoudiniEdition>);

// "auto", "core", "fx", "indie", "apprentice".
std::string_view houdini_edition_name(HoudiniEdition edition);
// Exactly one of the four names gives that edition; any other text gives Auto.
HoudiniEdition parse_houdini_edition(std::string_view text);

std::expected<HoudiniEdition, AppError> load_launch_edition(Connection& db,
                                                            std::string_view target_id);
std::expected<void, AppError> store_launch_edition(Connection& db, std::string_view target_id,
                                                   HoudiniEdition edition);
std::expected<std::map<std::string, HoudiniEdition>, AppError> list_launch_editions(Connection& db);
std::expected<void, AppError> delete_launch_edition(Connection& db, std::string_view target_id);

} // namespace desktop::db
