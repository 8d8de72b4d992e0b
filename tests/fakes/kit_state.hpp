// What the hand-trial kit's service keeps across restarts, in one JSON file of its state folder:
// the user's projects, their stored images, and the versions of the user's own package.
#pragma once

#include "base/crypto/base64.hpp"
#include "fakes/fake_project_service.hpp"
#include "fakes/files.hpp"
#include "fakes/kit_creator.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

namespace fakes {

// Written whole to a temporary beside the file, then renamed over it, so that a service stopped
// mid-write leaves the last state.
inline void save_state(const std::filesystem::path& file, const FakeProjectService& projects,
                       const KitCreator& creator) {
  static std::mutex writing;
  std::lock_guard lock(writing);
  nlohmann::json objects = nlohmann::json::object();
  for (const auto& [key, object] : projects.objects())
    objects[key] = {{"contentType", object.content_type},
                    {"base64", base::crypto::base64_encode(object.bytes)}};
  const nlohmann::json state{
      {"projects", projects.stored()}, {"objects", objects}, {"creatorVersions", creator.saved()}};
  const auto temporary = file.string() + ".tmp";
  std::ofstream(temporary) << state.dump(2);
  std::filesystem::rename(temporary, file);
}

// Leaves both services as they were when the state was last saved; no file leaves them as they
// start, and so does one that does not read, which is moved aside to ".unreadable" rather than
// written over.
inline void restore_state(const std::filesystem::path& file, FakeProjectService& projects,
                          KitCreator& creator) {
  if (!std::filesystem::exists(file))
    return;
  const auto state = nlohmann::json::parse(read_file(file), nullptr, false);
  if (!state.is_object()) {
    std::error_code ignored;
    std::filesystem::rename(file, file.string() + ".unreadable", ignored);
    return;
  }
  for (const auto& project : state.value("projects", nlohmann::json::array()))
    projects.add(project);
  const auto objects = state.value("objects", nlohmann::json::object());
  for (const auto& [key, object] : objects.items()) {
    const auto bytes = base::crypto::base64_decode(object.value("base64", ""));
    if (bytes)
      projects.add_object(
          key, {object.value("contentType", ""), std::string(bytes->begin(), bytes->end())});
  }
  creator.restore(state.value("creatorVersions", nlohmann::json()));
}

} // namespace fakes
