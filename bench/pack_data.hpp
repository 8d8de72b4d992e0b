// The package folder the packing benchmarks pack: 5,000 files and 200 MB, half of them
// incompressible, half text that deflates well.
#pragma once

#include "package_host.hpp"

#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace bench {

inline constexpr int kPackFiles = 5000;
inline constexpr std::size_t kPackFileBytes = 40'000; // 5,000 files: 200 MB

inline void write_text_like(const std::filesystem::path& file, std::size_t bytes,
                            std::mt19937_64& random) {
  static constexpr std::string_view kWords[] = {"node ",   "geometry ",  "attribute ", "point ",
                                                "vertex ", "primitive ", "houdini ",   "solver\n"};
  std::string text;
  text.reserve(bytes + 16);
  while (text.size() < bytes)
    text += kWords[random() % std::size(kWords)];
  text.resize(bytes);
  std::ofstream(file, std::ios::binary) << text;
}

// The folder with its `zel.toml` for bench/pack 1.0.0.
inline void make_pack_data(const std::filesystem::path& package) {
  std::filesystem::remove_all(package);
  std::mt19937_64 random(7);
  for (int i = 0; i < kPackFiles; ++i) {
    const std::filesystem::path file =
        package / fmt::format("d{}", i % 50) / fmt::format("s{}", i % 7) / fmt::format("f{}", i);
    std::filesystem::create_directories(file.parent_path());
    if (i % 2 == 0)
      write_random(file, kPackFileBytes, random);
    else
      write_text_like(file, kPackFileBytes, random);
  }
  std::ofstream(package / "zel.toml")
      << "[package]\npath = \"bench/pack\"\nname = \"pack\"\nversion = \"1.0.0\"\n";
}

} // namespace bench
