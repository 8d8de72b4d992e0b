#include "desktop/houdini/executables.hpp"

#include <array>
#include <system_error>

#include <fmt/core.h>

#include "base/text/utf8.hpp"
#include "platform/host.hpp"

namespace desktop::houdini {
namespace {

namespace fs = std::filesystem;

fs::path in_bin(const fs::path& install, std::string_view stem) {
  return install / "bin" / (std::string(stem) + std::string(platform::host().executable_suffix));
}

bool is_present(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

} // namespace

std::span<const std::string_view> edition_executable_stems(db::HoudiniEdition edition) {
  static constexpr std::array<std::string_view, 1> kAuto{"houdini"};
  static constexpr std::array<std::string_view, 1> kCore{"houdinicore"};
  static constexpr std::array<std::string_view, 2> kFx{"houdinifx", "houdini"};
  static constexpr std::array<std::string_view, 1> kIndie{"hindie"};
  static constexpr std::array<std::string_view, 1> kApprentice{"happrentice"};
  switch (edition) {
  case db::HoudiniEdition::Core: return kCore;
  case db::HoudiniEdition::Fx: return kFx;
  case db::HoudiniEdition::Indie: return kIndie;
  case db::HoudiniEdition::Apprentice: return kApprentice;
  case db::HoudiniEdition::Auto: break;
  }
  return kAuto;
}

std::string_view edition_label(db::HoudiniEdition edition) {
  switch (edition) {
  case db::HoudiniEdition::Core: return "Houdini Core";
  case db::HoudiniEdition::Fx: return "Houdini FX";
  case db::HoudiniEdition::Indie: return "Houdini Indie";
  case db::HoudiniEdition::Apprentice: return "Houdini Apprentice";
  case db::HoudiniEdition::Auto: break;
  }
  return "Houdini (auto)";
}

std::expected<fs::path, AppError> executable_for_install(const fs::path& install,
                                                         db::HoudiniEdition edition) {
  for (const auto stem : edition_executable_stems(edition)) {
    fs::path candidate = in_bin(install, stem);
    if (is_present(candidate))
      return candidate;
  }
  return std::unexpected(AppError{
      ErrorCode::HoudiniError,
      fmt::format("{} launcher not found under {}. Install it from the SideFX launcher, or pick "
                  "a different edition.",
                  edition_label(edition), base::text::path_to_utf8_lossy(install / "bin")),
      std::nullopt});
}

std::expected<fs::path, AppError> hython_path(const fs::path& install) {
  fs::path hython = in_bin(install, "hython");
  if (is_present(hython))
    return hython;
  return std::unexpected(AppError{ErrorCode::HoudiniError,
                                  fmt::format("Could not find hython for the Houdini install at {} "
                                              "(looked for {})",
                                              base::text::path_to_utf8_lossy(install),
                                              base::text::path_to_utf8_lossy(hython)),
                                  std::nullopt});
}

} // namespace desktop::houdini
