// Packs a folder the input describes: files, folders, links (to anything, a pipe or a device
// among them), pipes, names that are not UTF-8, ignore lines and `[stage]` rules, with the
// archive written outside the folder, inside it or into the folder itself. Beside any crash,
// hang or sanitizer report, a finding is a pack whose second run differs from its first (an
// archive packed into the next), an archive that carries what lies in its output folder, or one
// that carries the bytes of a file the ignore rules keep out.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "base/archive/zip_reader.hpp"
#include "base/log/backend.hpp"
#include "zel/core/pack/packer.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSecret = "secret: a repository's token";

// The pack's warnings are expected; they are not shown.
class Quiet : public base::log::Backend {
public:
  bool enabled(std::string_view, base::log::Level) const override { return false; }
  void write(std::string_view, base::log::Level, std::string_view) override {}
  void flush() override {}
};

fs::path scratch() {
  std::string folder = (fs::temp_directory_path() / "pack_fuzz.XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr)
    std::abort();
  base::log::set_backend(std::make_shared<Quiet>());
  return folder;
}

// A relative path of one to three segments, none of them empty, "." or "..": the input may
// name anything inside the folder, never outside it.
std::optional<fs::path> inner_path(const std::string& text) {
  if (text.empty() || text.find('\0') != std::string::npos || text.front() == '/')
    return std::nullopt;
  fs::path path;
  std::size_t start = 0;
  int segments = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('/', start), text.size());
    const std::string segment = text.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == ".." || ++segments > 3)
      return std::nullopt;
    path /= segment;
    start = end + 1;
  }
  return path;
}

void write(const fs::path& file, std::string_view bytes, bool append = false) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  std::ofstream(file, append ? std::ios::app | std::ios::binary : std::ios::binary) << bytes;
}

std::vector<std::pair<std::string, std::string>> entries_of(const fs::path& archive) {
  auto zip = base::archive::ZipArchive::open_file(archive);
  if (!zip)
    std::abort();
  std::vector<std::pair<std::string, std::string>> out;
  for (std::size_t i = 0; i < zip->size(); ++i) {
    auto reader = zip->open_entry(i);
    if (!reader)
      std::abort();
    std::string bytes;
    char buffer[4096];
    for (;;) {
      auto n = reader->read(buffer, sizeof buffer);
      if (!n)
        std::abort();
      if (*n == 0)
        break;
      bytes.append(buffer, *n);
    }
    out.emplace_back(zip->entry(i).name, std::move(bytes));
  }
  return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path base = scratch();
  const fs::path package = base / "pkg";
  std::error_code ec;
  fs::remove_all(package, ec);
  fs::remove_all(base / "out", ec);
  write(package / "zel.toml", "[package]\npath = 'acme/tools'\n");
  write(package / ".git" / "secret", kSecret);

  FuzzedDataProvider in(data, size);
  zel::package::StageConfig stage;
  bool negated = false; // a "!" line may bring the secret back, as the rules allow
  for (int op = 0; op < 48 && in.remaining_bytes() > 0; ++op) {
    const int kind = in.ConsumeIntegralInRange(0, 8);
    const std::string name = in.ConsumeRandomLengthString(24);
    const std::string value = in.ConsumeRandomLengthString(48);
    const auto path = inner_path(name);
    switch (kind) {
    case 0:
      if (path)
        write(package / *path, value);
      break;
    case 1:
      if (path)
        fs::create_directories(package / *path, ec);
      break;
    case 2:
      if (path && !value.empty() && value.find('\0') == std::string::npos) {
        fs::create_directories((package / *path).parent_path(), ec);
        fs::create_symlink(value, package / *path, ec);
      }
      break;
    case 3:
      if (path) {
        fs::create_directories((package / *path).parent_path(), ec);
        (void)::mkfifo((package / *path).c_str(), 0644);
      }
      break;
    case 4:
    case 5:
      negated = negated || value.find('!') != std::string::npos;
      write(package / (kind == 4 ? ".gitignore" : ".zelignore"), value + "\n", true);
      break;
    case 6: stage.include.push_back(value); break;
    case 7: stage.exclude.push_back(value); break;
    default: {
      const std::string id = in.ConsumeBool() ? "linux-x86_64" : "windows-x86_64";
      if (!stage.platform.find(id))
        stage.platform.insert_or_assign(id, {});
      stage.platform.find(id)->place.push_back({name, value});
      break;
    }
    }
  }

  const fs::path outputs[] = {base / "out", package / "dist", package, package / ".zel" / "dist",
                              package / "a" / "b"};
  const fs::path output = outputs[in.ConsumeIntegralInRange<std::size_t>(0, 4)];
  const std::optional<std::string_view> platform =
      in.ConsumeBool() ? std::optional<std::string_view>("linux-x86_64") : std::nullopt;
  const zel::core::InjectedFiles injected{{{"tools.json", "{}"}}, "tools"};

  auto first = zel::core::pack_package(package, "acme/tools", "1.0.0", output, {}, platform, stage,
                                       injected);
  if (!first)
    return 0;
  // Where this pack's archives lie, as an entry would name them.
  const std::string archives =
      output == package ? "tools/acme-tools-"
                        : "tools/" + output.lexically_relative(package).generic_string() + "/";
  for (const auto& [entry, bytes] : entries_of(first->archive_path)) {
    if (entry.starts_with(archives) && (output != package || entry.ends_with(".zip")))
      std::abort(); // the output folder packed
    if (!negated && bytes == kSecret)
      std::abort(); // an ignored file packed
  }
  auto second = zel::core::pack_package(package, "acme/tools", "1.0.0", output, {}, platform, stage,
                                        injected);
  if (!second || second->checksum != first->checksum)
    std::abort(); // the second pack saw the first one's archive
  return 0;
}
