// Writes .tar.gz archives for tests with Python's tarfile module, entry by entry as given,
// so that archives a normal tar tool would refuse to make (entries leaving their folder,
// links pointing out) can be built too.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fakes {

struct TarEntrySpec {
  TarEntrySpec(std::string name, std::string kind = "file", std::string content = {},
               int mode = 0644, std::string link_target = {})
      : name(std::move(name)), kind(std::move(kind)), content(std::move(content)), mode(mode),
        link_target(std::move(link_target)) {}

  std::string name;
  // "file", "dir" or "symlink".
  std::string kind = "file";
  std::string content;
  int mode = 0644;
  std::string link_target;
};

// True when python3 wrote the archive.
inline bool write_tar_gz(const std::filesystem::path& archive,
                         const std::vector<TarEntrySpec>& entries) {
  nlohmann::json spec = nlohmann::json::array();
  for (const auto& e : entries)
    spec.push_back({{"name", e.name},
                    {"kind", e.kind},
                    {"content", e.content},
                    {"mode", e.mode},
                    {"link", e.link_target}});
  const auto spec_path = archive.string() + ".json";
  std::ofstream(spec_path) << spec.dump();
  const std::string script =
      "import io,json,sys,tarfile\n"
      "spec=json.load(open(sys.argv[1]))\n"
      "with tarfile.open(sys.argv[2],'w:gz',format=tarfile.GNU_FORMAT) as t:\n"
      "  for e in spec:\n"
      "    i=tarfile.TarInfo(e['name']); i.mode=e['mode']\n"
      "    if e['kind']=='dir': i.type=tarfile.DIRTYPE; t.addfile(i)\n"
      "    elif e['kind']=='symlink': i.type=tarfile.SYMTYPE; i.linkname=e['link']; t.addfile(i)\n"
      "    else:\n"
      "      data=e['content'].encode(); i.size=len(data); t.addfile(i,io.BytesIO(data))\n";
  const auto script_path = archive.string() + ".py";
  std::ofstream(script_path) << script;
  const std::string command =
      "python3 '" + script_path + "' '" + spec_path + "' '" + archive.string() + "'";
  const bool ok = std::system(command.c_str()) == 0;
  std::filesystem::remove(spec_path);
  std::filesystem::remove(script_path);
  return ok;
}

} // namespace fakes
