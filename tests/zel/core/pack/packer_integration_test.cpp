#include "zel/core/pack/packer.hpp"

#include "base/archive/zip_writer.hpp"
#include "base/crypto/base64.hpp"
#include "base/crypto/sha256.hpp"
#include "fakes/capturing_log.hpp"
#include "fakes/files.hpp"
#include "fakes/no_file_access_override.hpp"
#include "fakes/one_core.hpp"
#include "fakes/package_folders.hpp"
#include "fakes/run_program.hpp"
#include "fakes/zip_entries.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>

#include <sys/stat.h>

namespace zel::core {
namespace {

namespace fs = std::filesystem;

std::string run(const std::string& program, std::vector<std::string> args) {
  return fakes::program_output({.program = program, .args = std::move(args)});
}

using Entry = fakes::ZipEntryContents;

std::vector<Entry> entries_of(const fs::path& archive) {
  return fakes::zip_entries(archive);
}

std::vector<std::string> names_of(const fs::path& archive) {
  std::vector<std::string> names;
  for (const Entry& entry : entries_of(archive))
    names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  return names;
}

class Packer : public testing::Test {
protected:
  fs::path root_ =
      fs::path(testing::TempDir()) /
      ("pack_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
  fs::path package_ = root_ / "pkg";
  fs::path out_ = root_ / "out";
  fakes::CapturingLog log_;

  void SetUp() override { fs::remove_all(root_); }
  void TearDown() override { fs::remove_all(root_); }

  std::expected<PackOutput, PackError> pack(const package::StageConfig& stage = {},
                                            std::optional<std::string_view> platform = {},
                                            const InjectedFiles& injected = {},
                                            const std::optional<PackageSigningKey>& key = {}) {
    return pack_package(package_, "acme/tools", "1.2.0", out_, key, platform, stage, injected);
  }
  std::vector<std::string> packed_names(const package::StageConfig& stage,
                                        std::optional<std::string_view> platform = {}) {
    auto packed = pack(stage, platform);
    if (!packed)
      return {"error: " + packed.error().message()};
    return names_of(packed->archive_path);
  }
};

TEST_F(Packer, SameFolderSameBytesWithTheInstallLayoutChecksumAndSignature) {
  fakes::write_package(
      package_, "acme/tools", "1.2.0",
      {{"python/tools.py", "print('hi')\n"}, {"otls/a.hda", std::string(5000, 'x')}});
  fs::create_directories(package_ / "empty");
  fs::permissions(package_ / "otls/a.hda", fs::perms::owner_all);
  fs::last_write_time(package_ / "python/tools.py",
                      fs::file_time_type::clock::now() - std::chrono::hours(2000));
  auto key = create_signing_key(root_ / "keys" / "signing-key.bin");
  ASSERT_TRUE(key) << key.error().message();
  const InjectedFiles injected{{{"tools.json", "{\"hpath\": \"$ZEL_PACKAGE_ROOT\"}"}}, "tools"};

  auto first = pack({}, std::nullopt, injected, *key);
  ASSERT_TRUE(first) << first.error().message();
  EXPECT_EQ(first->archive_path, out_ / "acme-tools-1.2.0.zip");
  const std::string bytes = fakes::read_file(first->archive_path);
  auto second = pack({}, std::nullopt, injected, *key);
  ASSERT_TRUE(second);
  EXPECT_EQ(fakes::read_file(second->archive_path), bytes);
  EXPECT_EQ(second->checksum, first->checksum);
  EXPECT_EQ(second->signature, first->signature);

  const std::vector<Entry> entries = entries_of(first->archive_path);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries.back().name, "tools.json"); // injected entries come last
  std::vector<std::string> names;
  for (const Entry& entry : entries) {
    names.push_back(entry.name);
    EXPECT_EQ(entry.date, 0x0021) << entry.name; // 1980-01-01
    EXPECT_EQ(entry.time, 0) << entry.name;
    EXPECT_EQ(entry.mode, 0100644u) << entry.name;
    EXPECT_EQ(entry.method, 8) << entry.name;
  }
  std::sort(names.begin(), names.end() - 1);
  EXPECT_EQ(names, (std::vector<std::string>{"tools/otls/a.hda", "tools/python/tools.py",
                                             "tools/zel.toml", "tools.json"}));

  EXPECT_EQ(run("sha256sum", {first->archive_path.string()}).substr(0, 64), first->checksum);
  ASSERT_TRUE(first->signature && first->key_id);
  EXPECT_EQ(first->signature->size(), 88u);
  EXPECT_TRUE(first->signature->ends_with("=="));
  EXPECT_EQ(first->key_id->size(), 16u);
  EXPECT_FALSE(first->platform);

  // openssl checks the signature with the public key taken from the key file.
  const fs::path key_file = root_ / "keys" / "signing-key.bin";
  const fs::path public_pem = root_ / "public.pem", signature = root_ / "archive.sig";
  run("openssl", {"pkey", "-in", key_file.string(), "-pubout", "-out", public_pem.string()});
  const auto raw_signature = base::crypto::base64_decode(*first->signature);
  ASSERT_TRUE(raw_signature);
  fakes::write_text(signature, std::string(raw_signature->begin(), raw_signature->end()));
  const std::string verified =
      run("openssl", {"pkeyutl", "-verify", "-pubin", "-inkey", public_pem.string(), "-rawin",
                      "-in", first->archive_path.string(), "-sigfile", signature.string()});
  EXPECT_NE(verified.find("Signature Verified Successfully"), std::string::npos) << verified;
  const std::string der =
      run("openssl", {"pkey", "-pubin", "-in", public_pem.string(), "-outform", "DER"});
  EXPECT_EQ(base::crypto::to_hex(
                std::span(reinterpret_cast<const std::uint8_t*>(der.data()) + der.size() - 32, 8)),
            *first->key_id);
}

TEST_F(Packer, IgnoreFilesAndStageRulesChooseTheFilesAndTheirNames) {
  fakes::write_package(package_, "acme/tools", "1.2.0",
                       {{".gitignore", "build/\n*.log\n"},
                        {".zelignore", "!build/tool.dll\n"},
                        {"build/tool.dll", "t"},
                        {"build/other.dll", "o"},
                        {"x.log", "l"},
                        {".git/config", "c"},
                        {"sub/.zel/state", "s"},
                        {".git-keep/.git", "file named .git"},
                        {"dist/a.txt", "d"},
                        {"bin/win/a.dll", "w"},
                        {"bin/linux/a.so", "l"},
                        {"docs/readme.md", "r"}});
  EXPECT_EQ(packed_names({}),
            (std::vector<std::string>{".git-keep/.git", ".gitignore", ".zelignore",
                                      "bin/linux/a.so", "bin/win/a.dll", "build/tool.dll",
                                      "dist/a.txt", "docs/readme.md", "zel.toml"}));

  package::StageConfig stage;
  stage.exclude = {"dist/", "*.md", ".*ignore"};
  stage.include = {"**/*.dll", "**/*.so", "*.toml", "x.log"};
  stage.platform.insert_or_assign("windows-x86_64",
                                  {{{"bin/win/*", " bin/ "}, {"zel.toml", "manifest.toml"}}});
  stage.platform.insert_or_assign("linux-x86_64", {{{"bin/linux/*", "."}}});
  // An ignored file stays out whatever `include` says; "dist/" excludes nothing.
  EXPECT_EQ(packed_names(stage), (std::vector<std::string>{"bin/linux/a.so", "bin/win/a.dll",
                                                           "build/tool.dll", "zel.toml"}));
  EXPECT_EQ(packed_names(stage, "windows-x86_64"),
            (std::vector<std::string>{"bin/a.dll", "build/tool.dll", "manifest.toml"}));
  // zel.toml is only placed on Windows, so it stays out of the Linux archive.
  EXPECT_EQ(packed_names(stage, "linux-x86_64"),
            (std::vector<std::string>{"a.so", "build/tool.dll"}));
  EXPECT_TRUE(fs::exists(out_ / "acme-tools-1.2.0-linux-x86_64.zip"));

  stage.exclude = {"dist/**"};
  stage.include = {};
  stage.platform = {};
  EXPECT_EQ(
      packed_names(stage),
      (std::vector<std::string>{".git-keep/.git", ".gitignore", ".zelignore", "bin/linux/a.so",
                                "bin/win/a.dll", "build/tool.dll", "docs/readme.md", "zel.toml"}));
}

TEST_F(Packer, PlaceDestinationsLinksAndInjectedReplacements) {
  fakes::write_package(package_, "acme/tools", "1.2.0",
                       {{"a/b.txt", "b"}, {"tools.json", "from the folder"}, {"target.txt", "T"}});
  fs::create_directories(package_ / "real");
  fs::create_symlink("target.txt", package_ / "link.txt");
  fs::create_symlink("missing", package_ / "broken");
  fs::create_symlink("real", package_ / "linked-dir");

  const std::vector<std::pair<std::string, std::string>> destinations = {
      {"bin", "bin"}, {"bin/", "bin/b.txt"}, {"bin//", "bin/b.txt"},
      {".", "b.txt"}, {"./", "b.txt"},       {"/", "b.txt"}};
  for (const auto& [to, expected] : destinations) {
    StageFilter filter;
    package::StageConfig stage;
    stage.platform.insert_or_assign("p", {{{"a/*", to}}});
    auto built = build_stage_filter(stage, "p");
    ASSERT_TRUE(built);
    EXPECT_EQ(map_archive_path(*built, "a/b.txt"), std::optional<std::string>(expected)) << to;
  }

  auto packed = pack({}, std::nullopt, {{{"tools.json", "injected"}}, "tools"});
  ASSERT_TRUE(packed) << packed.error().message();
  std::map<std::string, std::string> contents;
  for (const Entry& entry : entries_of(packed->archive_path))
    contents[entry.name] = entry.bytes;
  EXPECT_EQ(contents, (std::map<std::string, std::string>{
                          {"tools/a/b.txt", "b"},
                          {"tools/link.txt", "T"},
                          {"tools/target.txt", "T"},
                          {"tools/zel.toml", fakes::manifest_text("acme/tools", "1.2.0")},
                          {"tools.json", "injected"}}));
  std::vector<std::string> warnings;
  for (const auto& record : log_.records())
    if (record.target == "zel_core::packer::stage_filter")
      warnings.push_back(record.message);
  std::sort(warnings.begin(), warnings.end());
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "Skipping broken symlink broken: No such file or directory",
                          "Skipping symlinked directory linked-dir — its contents will not be "
                          "packed. Replace it with a real directory if the package needs them."}));
}

// A release carries the package's own files: a link that leads out of the folder (to a key, to
// a device) is left out with a warning, and a file too large for the zip fails the pack before
// it is read.
TEST_F(Packer, LinksOutOfTheFolderAndHugeFilesAreNotPacked) {
  fakes::write_package(package_, "acme/tools", "1.2.0", {{"a/target.txt", "T"}});
  fakes::write_text(root_ / "secret.txt", "a key of the creator's");
  fs::create_symlink("../../pkg/a/target.txt", package_ / "a" / "inside.txt");
  fs::create_symlink(root_ / "secret.txt", package_ / "a" / "secret.txt");
  fs::create_symlink("../../secret.txt", package_ / "a" / "relative-secret.txt");
  fs::create_symlink("/dev/zero", package_ / "zero");

  auto packed = pack();
  ASSERT_TRUE(packed) << packed.error().message();
  EXPECT_EQ(names_of(packed->archive_path),
            (std::vector<std::string>{"a/inside.txt", "a/target.txt", "zel.toml"}));
  std::vector<std::string> warnings;
  for (const auto& record : log_.records())
    if (record.target == "zel_core::packer::stage_filter")
      warnings.push_back(record.message);
  std::sort(warnings.begin(), warnings.end());
  const std::string outside = "it leads outside the package folder, to " +
                              fs::canonical(root_ / "secret.txt").string() +
                              ". Copy the file into the package if the package needs it.";
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "Skipping symlink a/relative-secret.txt: " + outside,
                          "Skipping symlink a/secret.txt: " + outside,
                          "Skipping symlink zero: it does not lead to a regular file"}));

  const fs::path huge = package_ / "huge.bin";
  { std::ofstream{huge}; }
  fs::resize_file(huge, 0x100000000); // sparse: no disk, and no memory unless read
  auto refused = pack();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "Zip error: " + huge.string() +
                                           " is 4 GiB or larger, too large for a zip without "
                                           "ZIP64");
}

// No pack carries an archive: not the one it writes, nor one an earlier pack left in its output
// folder (inside the package folder, or the package folder itself) or in the manifest's output
// folder, wherever this pack writes.
TEST_F(Packer, TheFolderArchivesAreWrittenToIsNeverPacked) {
  fakes::write_package(package_, "acme/tools", "1.2.0",
                       {{"a.txt", "a"},
                        {"dist-notes/b.txt", "b"},
                        {"other-1.0.zip", "kept"},
                        {"acme-tools-notes.zip", "kept: no version in its name"},
                        {"staged/acme-tools-0.1.0.zip", "the manifest's output folder"}});
  fs::create_directory_symlink(package_, root_ / "via-link");
  package::StageConfig stage;
  stage.output_dir = "staged";
  const std::vector<fs::path> outputs = {
      package_ / "dist", package_ / "nested" / "out/", package_, root_ / "outside",
      // Named through a link to the package folder: the same folder.
      root_ / "via-link" / "dist"};
  for (const fs::path& out : outputs) {
    std::vector<fs::path> archives;
    for (const std::string version : {"1.2.0", "1.3.0"}) {
      auto packed =
          pack_package(package_, "acme/tools", version, out, std::nullopt, std::nullopt, stage, {});
      ASSERT_TRUE(packed) << out << ": " << packed.error().message();
      EXPECT_EQ(names_of(packed->archive_path),
                (std::vector<std::string>{"a.txt", "acme-tools-notes.zip", "dist-notes/b.txt",
                                          "other-1.0.zip", "zel.toml"}))
          << out << " " << version;
      archives.push_back(packed->archive_path);
    }
    for (const fs::path& archive : archives) {
      EXPECT_TRUE(fs::exists(archive)) << archive;
      fs::remove(archive);
    }
  }
}

// An archive of this package left by an earlier pack is left out wherever it lies, with a
// warning naming it, as is every file in the manifest's output folder; names that only begin
// like the package's archives (another package's, a data file's) are packed.
TEST_F(Packer, ArchivesOfThisPackageAreLeftOutWhereverTheyLieWithAWarning) {
  fakes::write_package(package_, "acme/tools", "1.2.0",
                       {{"a.txt", "a"},
                        {"dist/acme-tools-1.0.0.zip", "a pack with --out dist"},
                        {"deep/x/acme-tools-1.1.0-linux-x86_64.zip", "a platform's"},
                        {"acme-tools-1.3.0-beta.1.zip", "a pre-release's"},
                        {"acme-tools-2-1.0.0.zip", "package acme/tools-2"},
                        {"acme-tools-2024-data.zip", "data"},
                        {"d/acme-tools-1.0.zip", "no version"},
                        {"staged/notes.txt", "in the manifest's output folder"}});
  fs::create_directories(package_ / ".zel" / "dist");
  fakes::write_text(package_ / ".zel" / "dist" / "acme-tools-1.1.0.zip", "ignored: no warning");
  package::StageConfig stage;
  stage.output_dir = "staged";
  auto packed = pack(stage);
  ASSERT_TRUE(packed) << packed.error().message();
  EXPECT_EQ(names_of(packed->archive_path),
            (std::vector<std::string>{"a.txt", "acme-tools-2-1.0.0.zip", "acme-tools-2024-data.zip",
                                      "d/acme-tools-1.0.zip", "zel.toml"}));
  std::vector<std::string> warnings;
  for (const auto& record : log_.records())
    if (record.target == "zel_core::packer::stage_filter")
      warnings.push_back(record.message);
  std::sort(warnings.begin(), warnings.end());
  const std::string earlier = ": it is an archive of this package from an earlier pack.";
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "Leaving out acme-tools-1.3.0-beta.1.zip" + earlier,
                          "Leaving out deep/x/acme-tools-1.1.0-linux-x86_64.zip" + earlier,
                          "Leaving out dist/acme-tools-1.0.0.zip" + earlier,
                          "Leaving out staged/notes.txt: it lies in staged, the folder packs write "
                          "their archives to."}));

  // This pack's own version counts as a version even where it is not a semantic one.
  ArchiveOutput output{{}, "acme-tools-", "2024.1"};
  EXPECT_TRUE(is_own_archive_name("acme-tools-2024.1.zip", output));
  EXPECT_TRUE(is_own_archive_name("acme-tools-2024.1-windows-x86_64.zip", output));
  EXPECT_FALSE(is_own_archive_name("acme-tools-2024.1-data.zip", output));
  EXPECT_FALSE(is_own_archive_name("acme-tools-.zip", output));
}

// A folder that cannot be listed is no failure where nothing in it would be packed: below the
// folder archives are written to, or below an ignored folder no negation reaches into. The pack
// passes over it with a warning and gives the archive it gives without it. Where something of
// it could be packed, the pack fails.
TEST_F(Packer, AFolderThatCannotBeListedIsPassedOverOnlyWhereNothingInItIsPacked) {
  fakes::write_package(package_, "acme/tools", "1.2.0",
                       {{".gitignore", "build/\n"},
                        {"a.txt", "a"},
                        {"staged/locked/old.txt", "in the output folder"},
                        {"build/locked/x.o", "ignored"},
                        {".git/objects/locked/pack", "ignored by default"},
                        {"src/b.txt", "b"}});
  package::StageConfig stage;
  stage.output_dir = "staged";
  auto readable = pack(stage);
  ASSERT_TRUE(readable) << readable.error().message();
  const std::string archive = fakes::read_file(readable->archive_path);
  EXPECT_EQ(names_of(readable->archive_path),
            (std::vector<std::string>{".gitignore", "a.txt", "src/b.txt", "zel.toml"}));

  const std::vector<fs::path> locked = {package_ / "staged" / "locked",
                                        package_ / "build" / "locked",
                                        package_ / ".git" / "objects" / "locked"};
  const auto lock = [](const fs::path& folder, fs::perms mode) { fs::permissions(folder, mode); };
  for (const fs::path& folder : locked)
    lock(folder, fs::perms::none);
  std::vector<std::string> warnings;
  {
    const fakes::NoFileAccessOverride held_to_modes;
    std::error_code ec;
    fs::directory_iterator(locked.front(), ec);
    ASSERT_TRUE(ec) << "a folder of mode 000 can still be listed";
    auto passed = pack(stage);
    ASSERT_TRUE(passed) << passed.error().message();
    EXPECT_EQ(fakes::read_file(passed->archive_path), archive);
    for (const auto& record : log_.records())
      if (record.target == "zel_core::packer::stage_filter" &&
          record.message.starts_with("Passing over"))
        warnings.push_back(record.message);

    // Something of these could be packed: a folder that is, and an ignored one a negation
    // reaches into.
    lock(package_ / "src", fs::perms::none);
    auto packed_folder = pack(stage);
    lock(package_ / "src", fs::perms::owner_all);
    fakes::write_text(package_ / ".zelignore", "!build/locked/keep.o\n");
    auto negated = pack(stage);
    for (const auto* failed : {&packed_folder, &negated}) {
      ASSERT_FALSE(*failed);
      EXPECT_TRUE(failed->error().is<PackError::Io>());
      EXPECT_EQ(failed->error().message(),
                "failed to walk package source tree " + package_.string());
    }
  }
  for (const fs::path& folder : locked)
    lock(folder, fs::perms::owner_all);
  std::sort(warnings.begin(), warnings.end());
  const std::string unreadable =
      ": it cannot be read (Permission denied), and nothing in it is packed.";
  EXPECT_EQ(warnings, (std::vector<std::string>{"Passing over .git/objects/locked" + unreadable,
                                                "Passing over build/locked" + unreadable,
                                                "Passing over staged/locked" + unreadable}));
}

// A link is packed with its target's bytes only when the target would be packed itself: never a
// repository's settings, an ignored file, one `[stage]` excludes or an archive, nor anything but
// a regular file. Names
// that are not UTF-8 are packed under their lossy form with a warning that shows their bytes.
TEST_F(Packer, LinksPackOnlyWhatWouldBePackedAndOddNamesAreShown) {
  fakes::write_package(package_, "acme/tools", "1.2.0",
                       {{".git/config", "[remote] url = https://token@example.com"},
                        {".gitignore", "secrets/\n"},
                        {"secrets/key.txt", "k"},
                        {"secret/k.txt", "excluded by [stage]"},
                        {"kept.txt", "K"}});
  fs::create_symlink(".git/config", package_ / "cfg.txt");
  fs::create_symlink("secrets/key.txt", package_ / "key.txt");
  fs::create_symlink("secret/k.txt", package_ / "s.txt");
  fs::create_symlink("dist/acme-tools-1.0.0.zip", package_ / "old.zip");
  fs::create_symlink("kept.txt", package_ / "also-kept.txt");
  ASSERT_EQ(::mkfifo((package_ / "pipe").c_str(), 0644), 0);
  fs::create_symlink("pipe", package_ / "to-pipe");
  fakes::write_text(package_ / "dist" / "acme-tools-1.0.0.zip", "an earlier archive");
  fakes::write_text(package_ / std::string("caf\xE9.txt"), "latin-1 name");

  package::StageConfig stage;
  stage.exclude = {"secret/**"};
  auto packed = pack_package(package_, "acme/tools", "1.2.0", package_ / "dist", std::nullopt,
                             std::nullopt, stage, {});
  ASSERT_TRUE(packed) << packed.error().message();
  std::map<std::string, std::string> contents;
  for (const Entry& entry : entries_of(packed->archive_path))
    contents[entry.name] = entry.bytes;
  EXPECT_EQ(contents, (std::map<std::string, std::string>{
                          {".gitignore", "secrets/\n"},
                          {"also-kept.txt", "K"},
                          {"caf\uFFFD.txt", "latin-1 name"},
                          {"kept.txt", "K"},
                          {"zel.toml", fakes::manifest_text("acme/tools", "1.2.0")}}));
  std::vector<std::string> warnings;
  for (const auto& record : log_.records())
    if (record.target == "zel_core::packer::stage_filter")
      warnings.push_back(record.message);
  std::sort(warnings.begin(), warnings.end());
  const std::string copy = ", which is not packed itself. Copy the file into the package if the "
                           "package needs it.";
  EXPECT_EQ(warnings,
            (std::vector<std::string>{
                "File name caf\\xE9.txt is not valid UTF-8: it is packed as "
                "caf\uFFFD.txt. Rename the file if the package needs its exact name.",
                "Leaving out dist/acme-tools-1.0.0.zip: it lies in dist, the folder packs "
                "write their archives to.",
                "Skipping symlink cfg.txt: it leads to .git/config" + copy,
                "Skipping symlink key.txt: it leads to secrets/key.txt" + copy,
                "Skipping symlink old.zip: it leads to dist/acme-tools-1.0.0.zip" + copy,
                "Skipping symlink s.txt: it leads to secret/k.txt" + copy,
                "Skipping symlink to-pipe: it does not lead to a regular file"}));
}

TEST_F(Packer, FailuresCarryTheirTexts) {
  fakes::write_package(package_, "acme/tools", "1.2.0", {{"a/x.txt", "1"}, {"b/x.txt", "2"}});
  package::StageConfig two_onto_one;
  two_onto_one.platform.insert_or_assign("p", {{{"*/x.txt", "same.txt"}}});
  package::StageConfig bad_glob;
  bad_glob.platform.insert_or_assign("other", {{{"[z", "x"}}});

  auto message = [&](const package::StageConfig& stage, std::optional<std::string_view> platform) {
    auto packed = pack(stage, platform);
    return packed ? std::string("packed") : packed.error().message();
  };
  ASSERT_EQ(message({}, "p"), "packed");
  const fs::path earlier = out_ / "acme-tools-1.2.0-p.zip";
  const std::string earlier_bytes = fakes::read_file(earlier);
  EXPECT_EQ(message(two_onto_one, "p"),
            "Zip error: invalid Zip archive: Duplicate filename: same.txt");
  // The failed pack leaves the earlier archive as it was, and nothing half-written beside it.
  EXPECT_EQ(fakes::read_file(earlier), earlier_bytes);
  EXPECT_EQ(std::distance(fs::directory_iterator(out_), fs::directory_iterator()), 1);
  EXPECT_EQ(message(bad_glob, "p"),
            "Invalid glob pattern: error parsing glob '[z': unclosed character class; missing ']'");
  EXPECT_EQ(message(bad_glob, std::nullopt), "packed"); // per-platform tables unused

  auto bad_version = pack_package(package_, "acme/tools", "../../escape", out_, std::nullopt,
                                  std::nullopt, {}, {});
  ASSERT_FALSE(bad_version);
  EXPECT_TRUE(bad_version.error().is<PackError::Io>());
  EXPECT_FALSE(fs::exists(root_ / "escape.zip"));

  fakes::write_text(root_ / "blocker", "a file where the output folder should be");
  auto no_folder = pack_package(package_, "acme/tools", "1.2.0", root_ / "blocker" / "out",
                                std::nullopt, std::nullopt, {}, {});
  ASSERT_FALSE(no_folder);
  EXPECT_EQ(no_folder.error().message(),
            "failed to create archive output directory " + (root_ / "blocker" / "out").string());

  auto missing = pack_package(root_ / "nowhere", "acme/tools", "1.2.0", out_, std::nullopt,
                              std::nullopt, {}, {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(),
            "failed to walk package source tree " + (root_ / "nowhere").string());
}

// Files are read and deflated several at a time; the archive must still be the one that
// writing them one after the other in walk order gives.
TEST_F(Packer, ManyFilesGiveTheBytesOfWritingThemOneByOne) {
  std::map<std::string, std::string> files;
  std::mt19937_64 random(11);
  for (int i = 0; i < 120; ++i) {
    std::string content(i % 9 == 0 ? 300'000 : 1'000 + i * 37, '\0');
    for (char& c : content)
      c = i % 2 ? static_cast<char>('a' + random() % 4) : static_cast<char>(random());
    files.emplace("d" + std::to_string(i % 7) + "/f" + std::to_string(i), std::move(content));
  }
  fakes::write_package(package_, "acme/tools", "1.2.0", files);
  const InjectedFiles injected{{{"tools.json", "{}"}, {"d0/f0", "replaced"}}, "tools"};
  auto packed = pack({}, std::nullopt, injected);
  ASSERT_TRUE(packed) << packed.error().message();

  auto walked = walk_package_tree(package_, package_ignore_rules(package_),
                                  *build_stage_filter({}, std::nullopt));
  ASSERT_TRUE(walked);
  auto one_by_one = base::archive::ZipWriter::create(root_ / "one-by-one.zip");
  ASSERT_TRUE(one_by_one);
  auto add = [&](const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(one_by_one->add_bytes(
        name, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}));
  };
  for (const PackedFile& file : *walked)
    if (file.name != "d0/f0")
      add("tools/" + file.name, fakes::read_file(file.source));
  for (const InjectedEntry& entry : injected.entries)
    add(entry.name, entry.bytes);
  ASSERT_TRUE(one_by_one->finish());
  const std::string expected = fakes::read_file(root_ / "one-by-one.zip");
  EXPECT_EQ(fakes::read_file(packed->archive_path), expected);

  // Confined to one core, the pack deflates on its own thread: the same bytes.
  auto alone = [&] {
    fakes::OneCore confined;
    return pack({}, std::nullopt, injected);
  }();
  ASSERT_TRUE(alone) << alone.error().message();
  EXPECT_EQ(fakes::read_file(alone->archive_path), expected);
}

TEST_F(Packer, SigningKeysLoadFromPkcs8PemOnly) {
  const fs::path file = root_ / "home" / ".zel" / "signing-key.bin";
  auto created = create_signing_key(file);
  ASSERT_TRUE(created) << created.error().message();
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(file.parent_path()).permissions(), fs::perms::owner_all);
  EXPECT_FALSE(create_signing_key(file)); // never replaces a key

  const std::string pem = fakes::read_file(file);
  fakes::write_text(file, "\n\n  " + pem + "\n\n");
  auto loaded = load_signing_key(file);
  ASSERT_TRUE(loaded) << loaded.error().message();
  EXPECT_EQ(loaded->public_key, created->public_key);
  EXPECT_EQ(sign_base64(std::string_view("abc"), *loaded).signature,
            sign_base64(std::string_view("abc"), *created).signature);

  const fs::path openssl_key = root_ / "openssl.pem";
  run("openssl", {"genpkey", "-algorithm", "ed25519", "-out", openssl_key.string()});
  EXPECT_TRUE(load_signing_key(openssl_key));

  auto text_of = [](const fs::path& path) {
    auto key = load_signing_key(path);
    return key ? std::string("loaded") : key.error().message();
  };
  const fs::path encrypted = root_ / "encrypted.pem";
  run("openssl", {"pkcs8", "-topk8", "-in", openssl_key.string(), "-out", encrypted.string(),
                  "-passout", "pass:secret"});
  EXPECT_TRUE(text_of(encrypted).starts_with("Invalid signing key: failed to parse PKCS#8 PEM: "))
      << text_of(encrypted);
  const fs::path rsa = root_ / "rsa.pem";
  run("openssl",
      {"genpkey", "-algorithm", "rsa", "-pkeyopt", "rsa_keygen_bits:1024", "-out", rsa.string()});
  EXPECT_TRUE(text_of(rsa).starts_with("Invalid signing key: failed to parse PKCS#8 PEM: "));
  EXPECT_EQ(text_of(root_ / "absent.pem"), "Invalid signing key: failed to read key file " +
                                               (root_ / "absent.pem").string() +
                                               ": No such file or directory");
  // Read as a regular file of a key's size: a pipe with no writer, a device or a file of
  // megabytes is refused at once, not read without end.
  const fs::path fifo = root_ / "fifo.pem";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path huge = root_ / "huge.pem";
  { std::ofstream{huge}; }
  fs::resize_file(huge, 1 << 20);
  for (const auto& [path, why] :
       std::vector<std::pair<fs::path, std::string>>{{fifo, "it is not a regular file"},
                                                     {"/dev/zero", "it is not a regular file"},
                                                     {root_, "it is not a regular file"},
                                                     {huge, "it is larger than 65536 bytes"}})
    EXPECT_EQ(text_of(path),
              "Invalid signing key: failed to read key file " + path.string() + ": " + why);
  EXPECT_EQ(sha256_hex(std::string_view("abc")),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

} // namespace
} // namespace zel::core
