// zel's commands that need no registry, run as the real program on real folders: the starter
// manifest and its refusal to replace one, the manifest check against the program's own words,
// the prepack build, the pack against the Release's archive, and the exit statuses.
#include "programs/zel/zel_run.hpp"

#include "desktop/packages/package_manifest.hpp"
#include "fakes/command_call.hpp"
#include "fakes/files.hpp"
#include "fakes/package_folders.hpp"
#include "fakes/scoped_env.hpp"
#include "fakes/temp_home.hpp"
#include "fakes/zip_entries.hpp"
#include "zel/core/pack/signing.hpp"
#include "zel/package/load_manifest.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

#include <sys/stat.h>

namespace zel_test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

struct ZelCommands : ::testing::Test {
  fakes::TempHome home;
  fakes::ScopedEnv user{"USER", "Tess Ter"};
  fs::path folder = home.path() / "work" / "My Rig";
};

TEST_F(ZelCommands, InitWritesAStarterThatChecksAndNeverReplacesAManifest) {
  // Another program's temporary file beside it is no manifest, and stays as it was.
  fakes::write_text(folder / "zel.toml.tmp", "an editor's\n");
  const ZelRun made = run_zel({"init", folder.string()});
  EXPECT_EQ(made.code, 0) << made.err;
  EXPECT_EQ(made.out, "Created " + (folder / "zel.toml").string() + "\n");
  EXPECT_EQ(made.err, "");
  auto manifest = zel::package::load_manifest(folder / "zel.toml");
  ASSERT_TRUE(manifest) << manifest.error().message();
  EXPECT_EQ(manifest->package.path.text(), "tess-ter/my-rig");
  EXPECT_EQ(manifest->package.name, "My Rig");
  EXPECT_EQ(run_zel({"check"}, folder).out, "ok\n");

  const std::string before = fakes::read_file(folder / "zel.toml");
  const ZelRun again = run_zel({"init"}, folder);
  EXPECT_EQ(again.code, 1);
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(again.err, "error: A zel.toml already exists at " + folder.string() + "\n");
  EXPECT_EQ(fakes::read_file(folder / "zel.toml"), before);
  EXPECT_EQ(fakes::read_file(folder / "zel.toml.tmp"), "an editor's\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2)
      << "nothing left beside the manifest";
}

TEST_F(ZelCommands, CheckShowsTheErrorsThatTheProgramShows) {
  const std::vector<std::string> manifests = {
      "[package\npath = 'acme/rig'\n",
      "[package]\npath = 'acme/rig'\nname = 'Rig'\n",
      "[package]\npath = 'Acme/rig'\nname = 'Rig'\nversion = '1.0.0'\n",
      fakes::manifest_text("acme/rig", "1.0.0", "[compat]\nhoudini = 'latest'\n"),
      fakes::manifest_text("acme/rig", "1.0.0", "[stage]\nprepack = 'build'\n"),
  };
  for (const std::string& text : manifests) {
    fakes::write_text(folder / "zel.toml", text);
    auto program = desktop::packages::read_package_manifest(folder);
    ASSERT_FALSE(program) << text;
    std::string words = program.error().message;
    while (words.ends_with('\n'))
      words.pop_back();
    const ZelRun checked = run_zel({"check", folder.string()});
    EXPECT_EQ(checked.code, 1) << text;
    EXPECT_EQ(checked.out, "");
    EXPECT_EQ(checked.err, "error: " + words + "\n") << text;
    EXPECT_THAT(checked.err, ::testing::ContainsRegex("line [0-9]+, column [0-9]+|:[0-9]+:[0-9]+"))
        << text;
  }
  fs::remove(folder / "zel.toml");
  EXPECT_EQ(run_zel({"check", folder.string()}).err,
            "error: No zel.toml found at " + folder.string() + "\n");
  // A pipe in the manifest's place is refused, not waited on without end: the run has a
  // deadline of its own, well inside the test's.
  ASSERT_EQ(::mkfifo((folder / "zel.toml").c_str(), 0644), 0);
  EXPECT_EQ(run_zel({"check", folder.string()}, {}, std::chrono::seconds(20)).err,
            "error: Failed to read zel.toml: it is not a regular file\n");
}

// A line of megabytes is echoed as a stretch around the error, as are a message's quotes of it.
TEST_F(ZelCommands, CheckCutsTheEchoOfALongLine) {
  const std::string huge(10 << 20, 'x');
  const std::vector<std::pair<std::string, std::string>> manifests = {
      {"[package]\npath = 'acme/rig'\nname = '" + huge + "\n", "line 3, column 10485769"},
      {"[package]\npath = 'acme/rig'\n" + huge + " = 1\n" + huge + " = 2\n", "line 4, column"},
      {"[package]\npath = 'acme/rig'\nname = 'Rig'\nversion = '1.0.0'\n" + huge + " = 1\n",
       "unknown field `xxx"},
  };
  for (const auto& [text, shows] : manifests) {
    fakes::write_text(folder / "zel.toml", text);
    const ZelRun checked = run_zel({"check", folder.string()});
    EXPECT_EQ(checked.code, 1);
    EXPECT_LT(checked.err.size(), 3000u) << checked.err.substr(0, 3000);
    EXPECT_THAT(checked.err, HasSubstr("…"));
    EXPECT_THAT(checked.err, HasSubstr(shows)) << checked.err;
  }
}

TEST_F(ZelCommands, ExitStatusesAndHelp) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out_has;
    std::string err_has;
  };
  const std::vector<Case> cases = {
      {{"--version"}, 0, "zel 0.", ""},
      {{"--help"}, 0, "install", ""},
      {{"help"}, 0, "pack", ""},
      // Where the registries are named, with an entry to copy.
      {{"help"}, 0, "~/.zel/config.toml", ""},
      {{"--help"}, 0, "[[registries]]\n  name = \"studio\"\n  url = \"https://", ""},
      {{"help", "install"}, 0, "--locked", ""},
      {{"pack", "--help"}, 0, "--out", ""},
      {{}, 2, "search", ""},
      {{"help", "publish"}, 2, "", "error: no such command: publish"},
      {{"publish"}, 2, "", "error: "},
      {{"install", "--frozen"}, 2, "", "error: "},
      {{"--bogus"}, 2, "", "error: "},
      {{"info"}, 2, "", "error: "},
      {{"check", (home.path() / "nowhere").string()},
       1,
       "",
       "error: Path does not exist: " + (home.path() / "nowhere").string() + "\n"},
      {{"info", "Not A Name"}, 1, "", "error: Invalid package name: "},
      {{"search", " "}, 1, "", "error: Query must not be empty\n"},
      {{"pack", "--out", ""}, 1, "", "error: --out needs a folder, not an empty text\n"},
  };
  for (const Case& c : cases) {
    const ZelRun run = run_zel(c.args);
    const std::string shown = ::testing::PrintToString(c.args);
    EXPECT_EQ(run.code, c.code) << shown << run.err;
    EXPECT_THAT(run.out, HasSubstr(c.out_has)) << shown;
    EXPECT_THAT(run.err, HasSubstr(c.err_has)) << shown;
    if (c.code != 0) {
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << shown << run.err;
    }
  }
}

TEST_F(ZelCommands, BuildRunsThePrepackStepsOfAProfileAndStopsAtAFailure) {
  fakes::write_package(folder, "acme/rig", "1.0.0", {},
                       "[scripts]\none = 'echo one-$ZEL_BUILD_PROFILE'\n"
                       "two = \"echo two-out; echo two-err >&2; exit 3\"\n"
                       "three = 'echo never'\n"
                       "absent = 'no-such-build-tool --fast'\n"
                       "[stage]\nprepack = ['one']\n"
                       "[stage.profile.ci]\nprepack = ['one', 'two', 'three']\n"
                       "[stage.profile.typo]\nprepack = ['ghost']\n"
                       "[stage.profile.absent]\nprepack = ['absent']\n");
  const ZelRun release = run_zel({"build", folder.string()});
  EXPECT_EQ(release.code, 0) << release.err;
  EXPECT_THAT(release.out, HasSubstr("=== Building acme/rig (profile: release) ===\n"
                                     "prepack: one\n$ echo one-$ZEL_BUILD_PROFILE\none-release\n"));

  const ZelRun ci = run_zel({"build", folder.string(), "--profile", "ci"});
  EXPECT_EQ(ci.code, 1);
  EXPECT_THAT(ci.out, HasSubstr("one-ci\nprepack: two\n"));
  EXPECT_THAT(ci.out, HasSubstr("two-out\n"));
  EXPECT_THAT(ci.out, ::testing::Not(HasSubstr("never")));
  EXPECT_EQ(ci.err, "two-err\nerror: Prepack script 'two' exited with status 3 — aborting build\n");

  const ZelRun typo = run_zel({"build", folder.string(), "--profile", "typo"});
  EXPECT_EQ(typo.code, 1);
  EXPECT_EQ(typo.err, "error: [stage].prepack references 'ghost' but no such [scripts] entry "
                      "exists\n");

  const ZelRun absent = run_zel({"build", folder.string(), "--profile", "absent"});
  EXPECT_EQ(absent.code, 1);
  EXPECT_EQ(absent.err,
            "error: Failed to spawn absent (no-such-build-tool): No such file or directory\n");
}

// A step that cannot be prepared says why: the cause names the lock to make.
TEST_F(ZelCommands, BuildSaysWhyAStepCouldNotBePrepared) {
  fakes::write_package(folder, "acme/rig", "1.0.0", {},
                       "[dependencies]\n'acme/tools' = '1.0.0'\n"
                       "[scripts]\nbake = { cmd = 'echo baked', package-env = true }\n"
                       "[stage]\nprepack = ['bake']\n");
  const ZelRun built = run_zel({"build", folder.string()});
  EXPECT_EQ(built.code, 1);
  EXPECT_THAT(built.err, ::testing::StartsWith(
                             "error: Preparing package environment for script 'bake': Could not "
                             "read " +
                             (folder / "zel.lock").string()));
  EXPECT_THAT(built.err, HasSubstr("Run 'zel install' to resolve and lock this project's "
                                   "dependencies before running a package-env script.\n"));
  EXPECT_EQ(std::count(built.err.begin(), built.err.end(), '\n'), 1) << built.err;
  EXPECT_THAT(built.out, ::testing::Not(HasSubstr("baked")));
}

TEST_F(ZelCommands, PackMakesTheBytesOfTheReleaseSignedWithTheMachinesKey) {
  fakes::write_package(folder, "acme/tool", "1.2.0",
                       {{"python/tool.py", "print(1)\n"},
                        {"otls/tool.hda", std::string(5000, 'x')},
                        {"notes.txt", "left out\n"},
                        {".zelignore", "notes.txt\n"}},
                       "[compat]\nplatforms = ['universal', 'linux-x86_64']\n");
  auto key = zel::core::create_signing_key(home.path() / ".zel" / "signing-key.bin");
  ASSERT_TRUE(key);

  const fs::path out = home.path() / "out";
  const ZelRun packed = run_zel({"pack", folder.string(), "--out", out.string()});
  ASSERT_EQ(packed.code, 0) << packed.err;
  const fs::path archive = out / "acme-tool-1.2.0-linux-x86_64.zip";
  const std::string bytes = fakes::read_file(archive);
  const std::string key_id = zel::core::sign_base64(bytes, *key).key_id;
  EXPECT_EQ(packed.out, "Packed acme/tool 1.2.0\narchive: " + archive.string() + "\nsha256:  " +
                            zel::core::sha256_hex(bytes) + "\nkey id:  " + key_id + "\n");

  const auto release =
      fakes::call_command("zel_pack_package", nlohmann::json{{"path", folder.string()}}.dump());
  ASSERT_TRUE(release && release->ok) << (release ? release->json : "not served");
  const auto result = nlohmann::json::parse(release->json);
  EXPECT_EQ(fakes::read_file(result.at("archivePath").get<std::string>()), bytes);
  EXPECT_EQ(result.at("sha256"), zel::core::sha256_hex(bytes));
  EXPECT_EQ(result.at("keyId"), key_id);

  // Without --out the archive goes into the folder's .zel/dist, which the next pack leaves out.
  const ZelRun first = run_zel({"pack"}, folder);
  ASSERT_EQ(first.code, 0) << first.err;
  const fs::path inside = folder / ".zel" / "dist" / "acme-tool-1.2.0-linux-x86_64.zip";
  EXPECT_EQ(fakes::read_file(inside), bytes);
  ASSERT_EQ(run_zel({"pack"}, folder).code, 0);
  EXPECT_EQ(fakes::read_file(inside), bytes);
}

TEST_F(ZelCommands, PackFailsOnOneLineAndAnUnusableKeyOnlyLeavesTheArchiveUnsigned) {
  fakes::write_package(folder, "acme/tool", "1.2.0", {{"a.txt", "a"}},
                       "[stage]\ninclude = ['a/**/b**']\n");
  const ZelRun bad = run_zel({"pack", folder.string(), "--out", (home.path() / "out").string()});
  EXPECT_EQ(bad.code, 1);
  EXPECT_THAT(bad.err,
              ::testing::StartsWith("error: Failed to pack package: Invalid glob pattern"));
  EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;

  fakes::write_package(folder, "acme/tool", "1.2.0", {{"a.txt", "a"}});
  fakes::write_text(home.path() / ".zel" / "signing-key.bin", "not a key\n");
  const ZelRun unsigned_pack = run_zel({"pack", folder.string()});
  EXPECT_EQ(unsigned_pack.code, 0) << unsigned_pack.err;
  EXPECT_THAT(unsigned_pack.err, ::testing::StartsWith("warning: packing unsigned: "));
  EXPECT_THAT(unsigned_pack.out, HasSubstr("key id:  none (unsigned)\n"));
}

// The folder an archive goes to is never packed: [stage].output_dir inside the package folder,
// and `--out .` in it, give the same archive at every pack, and the Release's bytes.
TEST_F(ZelCommands, PackNeverPacksItsOwnArchives) {
  fakes::write_package(folder, "acme/tool", "1.2.0", {{"a.txt", "a"}},
                       "[stage]\noutput_dir = 'dist'\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"pack"}, {"pack", "--out", "."}}) {
    std::string first;
    for (int round = 0; round < 2; ++round) {
      const ZelRun packed = run_zel(args, folder);
      ASSERT_EQ(packed.code, 0) << packed.err;
      const fs::path archive = args.size() == 1 ? folder / "dist" / "acme-tool-1.2.0.zip"
                                                : folder / "acme-tool-1.2.0.zip";
      std::vector<std::string> names;
      for (const auto& entry : fakes::zip_entries(archive))
        names.push_back(entry.name);
      std::ranges::sort(names);
      EXPECT_EQ(names, (std::vector<std::string>{"tool.json", "tool/a.txt", "tool/zel.toml"}))
          << ::testing::PrintToString(args) << " round " << round;
      if (round == 0)
        first = fakes::read_file(archive);
      else
        EXPECT_EQ(fakes::read_file(archive), first);
    }
    // The Release, which writes elsewhere, leaves out what zel left in the folder too.
    const auto release =
        fakes::call_command("zel_pack_package", nlohmann::json{{"path", folder.string()}}.dump());
    ASSERT_TRUE(release && release->ok) << (release ? release->json : "not served");
    EXPECT_EQ(
        fakes::read_file(nlohmann::json::parse(release->json).at("archivePath").get<std::string>()),
        first);
    fs::remove_all(folder / "dist");
  }

  // Without an output folder in the manifest: what `--out dist` left is named and left out by
  // the next plain pack (into .zel/dist) and by the Release.
  fakes::write_package(folder, "acme/tool", "1.2.0", {{"a.txt", "a"}});
  ASSERT_EQ(run_zel({"pack", "--out", "dist"}, folder).code, 0);
  const ZelRun plain = run_zel({"pack"}, folder);
  ASSERT_EQ(plain.code, 0) << plain.err;
  EXPECT_THAT(plain.err, HasSubstr("warning: Leaving out dist/acme-tool-1.2.0.zip: it is an "
                                   "archive of this package from an earlier pack.\n"));
  std::vector<std::string> names;
  for (const auto& entry : fakes::zip_entries(folder / ".zel" / "dist" / "acme-tool-1.2.0.zip"))
    names.push_back(entry.name);
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string>{"tool.json", "tool/a.txt", "tool/zel.toml"}));
  const auto release =
      fakes::call_command("zel_pack_package", nlohmann::json{{"path", folder.string()}}.dump());
  ASSERT_TRUE(release && release->ok) << (release ? release->json : "not served");
  EXPECT_EQ(
      fakes::read_file(nlohmann::json::parse(release->json).at("archivePath").get<std::string>()),
      fakes::read_file(folder / ".zel" / "dist" / "acme-tool-1.2.0.zip"));
}

// What could keep a pack waiting without end, or fill the memory, is refused at once: a link to
// a pipe in the package folder, a pipe in the key's place, a file of 4 GiB. Each run has its
// own deadline, and the 4 GiB pack runs with its memory capped below the file's size, so that
// reading the file would fail it whatever the machine has.
TEST_F(ZelCommands, PackNeverWaitsOnAPipeNorReadsAHugeFile) {
  fakes::write_package(folder, "acme/tool", "1.2.0", {{"a.txt", "a"}});
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0644), 0);
  fs::create_symlink("pipe", folder / "to-pipe");
  fs::create_directories(home.path() / ".zel");
  ASSERT_EQ(::mkfifo((home.path() / ".zel" / "signing-key.bin").c_str(), 0600), 0);
  const fs::path out = home.path() / "out";
  const ZelRun packed =
      run_zel({"pack", folder.string(), "--out", out.string()}, {}, std::chrono::seconds(20));
  ASSERT_EQ(packed.code, 0) << packed.err;
  EXPECT_THAT(packed.err, HasSubstr("warning: Skipping symlink to-pipe: it does not lead to a "
                                    "regular file\n"));
  EXPECT_THAT(packed.err, HasSubstr("warning: packing unsigned: Invalid signing key: failed to "
                                    "read key file " +
                                    (home.path() / ".zel" / "signing-key.bin").string() +
                                    ": it is not a regular file\n"));
  fs::remove(home.path() / ".zel" / "signing-key.bin");

  const fs::path huge = folder / "huge.bin";
  { std::ofstream{huge}; }
  fs::resize_file(huge, 0x100000000); // sparse: no disk
  std::vector<std::string> args = {"pack", folder.string(), "--out", out.string()};
  std::string program = BF_ZEL;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // The sanitizers reserve terabytes of address space, so only the plain build caps it.
  args.insert(args.begin(), {"-c", "ulimit -v 2097152 && exec \"$0\" \"$@\"", BF_ZEL});
  program = "/bin/sh";
#endif
  const ZelRun refused = run_zel(args, {}, std::chrono::seconds(30), {}, program);
  EXPECT_EQ(refused.code, 1);
  EXPECT_THAT(refused.err,
              ::testing::EndsWith("\nerror: Failed to pack package: Zip error: " + huge.string() +
                                  " is 4 GiB or larger, too large for a zip without ZIP64\n"));
}

TEST_F(ZelCommands, PackWarnsOfWhatItLeavesOut) {
  fakes::write_package(folder, "acme/tool", "1.2.0", {{"python/tool.py", "print(1)\n"}});
  fakes::write_text(home.path() / "secret.txt", "the creator's own\n");
  fs::create_symlink(home.path() / "secret.txt", folder / "python" / "secret.txt");
  fs::create_directories(home.path() / "shared");
  fs::create_directory_symlink(home.path() / "shared", folder / "shared");
  // A name with an escape sequence and a carriage return is printed without them.
  fs::create_symlink("missing", folder / "a\x1b[2Jb\rc");

  const ZelRun packed = run_zel({"pack", folder.string(), "--out", (home.path() / "out").string()});
  ASSERT_EQ(packed.code, 0) << packed.err;
  EXPECT_THAT(packed.err, HasSubstr("warning: Skipping symlink python/secret.txt: it leads outside "
                                    "the package folder, to " +
                                    (home.path() / "secret.txt").string() + "."))
      << packed.err;
  EXPECT_THAT(packed.err, HasSubstr("warning: Skipping symlinked directory shared — its contents "
                                    "will not be packed."));
  EXPECT_THAT(packed.err,
              HasSubstr("warning: Skipping broken symlink a?[2Jb c: No such file or directory\n"));
  EXPECT_EQ(packed.err.find('\x1b'), std::string::npos);
  EXPECT_EQ(packed.err.find('\r'), std::string::npos);
  std::vector<std::string> names;
  for (const auto& entry : fakes::zip_entries(home.path() / "out" / "acme-tool-1.2.0.zip"))
    names.push_back(entry.name);
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string>{"tool.json", "tool/python/tool.py", "tool/zel.toml"}));
}

} // namespace
} // namespace zel_test
