#include "base/time/rfc3339.hpp"
#include "zel/core/project/houdini_emit.hpp"
#include "zel/core/python/dependency_collection.hpp"
#include "zel/core/python/resolve.hpp"
#include "zel/core/python/venv_dirs.hpp"
#include "zel/core/python/venv_manager.hpp"
#include "zel/core/python/venv_metadata.hpp"

#include "zel/core/python/uv_fixture.hpp"

#include <nlohmann/json.hpp>

#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace zel::core::python_test {
namespace {

namespace fs = std::filesystem;

constexpr PythonVersion k311{3, 11, std::nullopt};
const ResolvedDependencySet kTwo{{{"numpy", "1.26.4"}, {"requests", "2.31.0"}}, k311};

std::string run_python(const fs::path& python, const std::string& code) {
  return program_output({.program = python, .args = {"-c", code}});
}

class VenvEnvironments : public UvFixture {
protected:
  fs::path venvs() const { return zel_home() / "venvs"; }
  VenvManager manager() const { return VenvManager(venvs()); }

  std::vector<std::string> commands() const {
    std::vector<std::string> out;
    for (const auto& run : uv_.runs())
      out.push_back(run.args.at(0) == "venv" ? "venv" : run.args.at(0) + " " + run.args.at(1));
    return out;
  }
  nlohmann::ordered_json metadata(const fs::path& folder) const {
    return nlohmann::ordered_json::parse(fakes::read_file_bytes(folder / "metadata.json"));
  }
  static void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
};

TEST_F(VenvEnvironments, NumpyUnderHoudini21FromDeclarationToInterpreter) {
  auto manifest = package::read_manifest_text("[package]\npath = 'acme/rig'\nname = 'Rig'\n"
                                              "version = '1.0.0'\n[compat]\nhoudini = '^21'\n"
                                              "[python_dependencies]\nnumpy = '>=1.20'\n");
  ASSERT_TRUE(manifest) << manifest.error().message;
  const package::PackageManifest* manifests[] = {&*manifest};
  auto collection = collect_python_dependencies(manifests, std::nullopt);
  ASSERT_TRUE(collection) << collection.error().message();
  const auto lines = python_requirement_lines(*collection);
  auto resolved = resolve_python_dependencies(lines, collection->python_version.value());
  ASSERT_TRUE(resolved) << resolved.error().message();
  auto folder = manager().ensure_venv(*resolved, std::vector<std::string>{"acme/rig@1.0.0"});
  ASSERT_TRUE(folder) << folder.error().message();
  EXPECT_EQ(*folder, venvs() / "4110ea043a6cfabf");

  const auto runs = uv_.runs();
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].args, (std::vector<std::string>{"python", "install", "3.11"}));
  EXPECT_EQ(runs[1].args, (std::vector<std::string>{"pip", "compile", runs[1].args[2],
                                                    "--python-version", "3.11"}));
  EXPECT_EQ(runs[2].args, (std::vector<std::string>{"venv", folder->string(), "--python", "3.11"}));
  EXPECT_EQ(runs[3].args,
            (std::vector<std::string>{"pip", "install", "-r", runs[3].args[3], "--python",
                                      venv_python_exe(*folder).string()}));
  for (const auto& run : runs) {
    EXPECT_EQ(run.env.at("UV_CACHE_DIR"), (zel_home() / "uv-cache").string());
    EXPECT_EQ(run.env.at("UV_CONFIG_FILE"), (zel_home() / "uv-config/uv.toml").string());
    EXPECT_EQ(run.env.at("UV_NO_SYNC"), "1");
    EXPECT_EQ(run.env.at("UV_SYSTEM_PYTHON"), "0");
    EXPECT_EQ(run.env.at("UV_PYTHON_INSTALL_DIR"), (zel_home() / "uv-python").string());
    EXPECT_EQ(run.env.at("UV_PYTHON_DOWNLOADS"), "automatic");
  }
  EXPECT_FALSE(fs::exists(runs[3].args[3]));

  const auto json = metadata(*folder);
  std::vector<std::string> keys;
  for (const auto& item : json.items())
    keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"hash", "dependency_set", "created_at", "last_used",
                                            "used_by_packages", "path"}));
  EXPECT_EQ(
      json["dependency_set"].dump(),
      R"({"packages":{"numpy":"1.26.4"},"python_version":{"major":3,"minor":11,"patch":null}})");
  EXPECT_EQ(json["used_by_packages"], nlohmann::json::array({"acme/rig@1.0.0"}));
  EXPECT_EQ(json["created_at"], json["last_used"]);
  EXPECT_EQ(json["path"], folder->string());
  EXPECT_EQ(fakes::read_file_bytes(*folder / "metadata.json").back(), '}');

  EXPECT_EQ(run_python(venv_python_exe(*folder), "import numpy; print(numpy.__version__)"),
            "1.26.4\n");
  // The package's Houdini package file puts the environment's packages first on PYTHONPATH.
  const fs::path packages = home_.path() / "project" / ".zel" / "packages";
  fs::create_directories(packages);
  const InstalledPackage installed{"1.0.0", *manifest, zel_home() / "packages" / "rig@1.0.0"};
  ASSERT_TRUE(write_houdini_manifest(packages, installed, venv_site_packages_dir(*folder), {}));
  const auto package_file =
      nlohmann::json::parse(fakes::read_file_bytes(packages / "acme.rig.json"));
  nlohmann::json prepended;
  prepended["PYTHONPATH"] = {{"method", "prepend"},
                             {"value", {venv_site_packages_dir(*folder).string()}}};
  EXPECT_EQ(package_file["env"][0], prepended);
  EXPECT_EQ(venv_site_packages_dir(*folder), *folder / "lib" / "python3.11" / "site-packages");

  EXPECT_TRUE(logged("Creating virtual environment for dependency set 4110ea043a6cfabf"));
  EXPECT_TRUE(logged("Installed 1 packages in virtual environment"));
  EXPECT_TRUE(logged("Virtual environment created at " + folder->string()));
}

// A clock a second later at each reading, from any thread: two readings never agree.
class SteppingClock final : public base::time::Clock {
public:
  explicit SteppingClock(base::time::TimePoint from) : from_(from) {}
  base::time::TimePoint now() const override { return from_ + std::chrono::seconds(reads_++); }

private:
  base::time::TimePoint from_;
  mutable std::atomic<int> reads_ = 0;
};

// Installed for one scope, on every way out of it.
struct ClockInstalled {
  explicit ClockInstalled(const base::time::Clock& clock) {
    base::time::set_clock_for_testing(&clock);
  }
  ~ClockInstalled() { base::time::set_clock_for_testing(nullptr); }
  ClockInstalled(const ClockInstalled&) = delete;
  ClockInstalled& operator=(const ClockInstalled&) = delete;
};

// A new record takes its creation and its last use from one reading of the clock, whatever the
// clock does between two readings; a later use moves last_used on and keeps the creation.
TEST_F(VenvEnvironments, ANewRecordIsCreatedAndLastUsedAtOneReading) {
  const auto from = base::time::parse_rfc3339("2030-01-01T00:00:00Z").value();
  const std::int64_t from_seconds =
      std::chrono::duration_cast<std::chrono::seconds>(from.time_since_epoch()).count();
  const SteppingClock clock(from);
  const ClockInstalled installed(clock);
  auto folder = manager().ensure_venv(kTwo, std::vector<std::string>{"a@1"});
  ASSERT_TRUE(folder) << folder.error().message();
  auto json = metadata(*folder);
  EXPECT_EQ(json["created_at"], json["last_used"]);
  EXPECT_GE(json["created_at"].get<std::int64_t>(), from_seconds) << "read from the clock";

  auto again = manager().ensure_venv(kTwo, std::vector<std::string>{"a@1"});
  ASSERT_TRUE(again) << again.error().message();
  const auto created = json["created_at"].get<std::int64_t>();
  json = metadata(*folder);
  EXPECT_EQ(json["created_at"], created);
  EXPECT_GT(json["last_used"].get<std::int64_t>(), created);
}

TEST_F(VenvEnvironments, EqualSetsShareOneEnvironmentAndRecordEveryUser) {
  auto first = manager().ensure_venv(kTwo, std::vector<std::string>{"a@1", "a@1", "b@2"});
  ASSERT_TRUE(first) << first.error().message();
  auto json = metadata(*first);
  json["created_at"] = 1000;
  write(*first / "metadata.json", json.dump());
  uv_.clear_runs();

  auto second = manager().ensure_venv(kTwo, std::vector<std::string>{"c@3", "b@2"});
  ASSERT_TRUE(second) << second.error().message();
  EXPECT_EQ(*second, *first);
  EXPECT_TRUE(uv_.runs().empty());
  EXPECT_TRUE(logged("Using existing virtual environment: " + first->filename().string()));
  json = metadata(*first);
  EXPECT_EQ(json["used_by_packages"], nlohmann::json::array({"a@1", "b@2", "c@3"}));
  EXPECT_EQ(json["created_at"], 1000);
  EXPECT_GT(json["last_used"].get<std::int64_t>(), 1000);
}

TEST_F(VenvEnvironments, EachRebuildReasonRebuilds) {
  using Mutation = std::function<void(const fs::path& folder)>;
  struct Case {
    std::string reason;
    Mutation mutate;
  };
  const Case cases[] = {
      {"site-packages missing",
       [](const fs::path& f) { fs::remove_all(venv_site_packages_dir(f)); }},
      {"site-packages missing expected packages",
       [](const fs::path& f) {
         fs::remove_all(venv_site_packages_dir(f) / "requests-2.31.0.dist-info");
       }},
      {"metadata.json is unreadable",
       [](const fs::path& f) { write(f / "metadata.json", "{\"hash\": \"\xff\"}"); }},
      {"metadata.json is from an incompatible schema",
       [](const fs::path& f) { write(f / "metadata.json", R"({"hash": "x"})"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    auto folder = manager().ensure_venv(kTwo, {});
    ASSERT_TRUE(folder) << folder.error().message();
    c.mutate(*folder);
    uv_.clear_runs();
    auto rebuilt = manager().ensure_venv(kTwo, {});
    ASSERT_TRUE(rebuilt) << rebuilt.error().message();
    EXPECT_EQ(commands(), (std::vector<std::string>{"venv", "pip install"}));
    const std::string hash = folder->filename().string();
    const auto all = messages();
    const auto warned =
        std::find(all.begin(), all.end(), "Rebuilding venv " + hash + ": " + c.reason);
    ASSERT_NE(warned, all.end());
    EXPECT_EQ(*std::next(warned), "Creating virtual environment for dependency set " + hash);
    EXPECT_TRUE(metadata(*rebuilt).is_object());
  }
}

TEST_F(VenvEnvironments, NothingElseRebuilds) {
  auto folder = manager().ensure_venv(kTwo, std::vector<std::string>{"a@1"});
  ASSERT_TRUE(folder) << folder.error().message();
  const auto original = metadata(*folder);
  using Edit = std::function<void(nlohmann::ordered_json&)>;
  struct Case {
    std::string name;
    Edit edit;
  };
  const Case cases[] = {
      {"an unknown key",
       [](auto& j) {
         j["future"] = {{"x", 1}};
       }},
      {"no last_used", [](auto& j) { j.erase("last_used"); }},
      {"another hash and path",
       [](auto& j) {
         j["hash"] = "elsewhere";
         j["path"] = "/nowhere";
       }},
      {"a creation before 1970", [](auto& j) { j["created_at"] = -5; }},
  };
  uv_.clear_runs();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto json = original;
    c.edit(json);
    write(*folder / "metadata.json", json.dump());
    ASSERT_TRUE(manager().ensure_venv(kTwo, {}));
    const auto written = metadata(*folder);
    EXPECT_FALSE(written.contains("future"));
    EXPECT_EQ(written["hash"], json["hash"]);
    EXPECT_EQ(written["path"], json["path"]);
    EXPECT_EQ(written["created_at"],
              std::max<std::int64_t>(0, json["created_at"].get<std::int64_t>()));
    EXPECT_TRUE(written["last_used"].is_number());
  }
  // One of two expected packages is enough for no test here: both are present. A folder
  // without metadata.json is reused and gets a new file.
  fs::remove(*folder / "metadata.json");
  ASSERT_TRUE(manager().ensure_venv(kTwo, std::vector<std::string>{"b@2"}));
  EXPECT_EQ(metadata(*folder)["used_by_packages"], nlohmann::json::array({"b@2"}));
  EXPECT_TRUE(uv_.runs().empty());
}

TEST_F(VenvEnvironments, ASetWithoutPackagesHoldsOnlyTheInterpreter) {
  auto folder = manager().ensure_venv({{}, k311}, {});
  ASSERT_TRUE(folder) << folder.error().message();
  EXPECT_EQ(*folder, venvs() / "e50c037506a2ef36");
  EXPECT_EQ(commands(), (std::vector<std::string>{"python install", "venv"}));
  EXPECT_EQ(metadata(*folder)["dependency_set"]["packages"], nlohmann::json::object());
  EXPECT_EQ(run_python(venv_python_exe(*folder), "import sys; print(sys.prefix)"),
            folder->string() + "\n");
}

TEST_F(VenvEnvironments, HalfBuiltEnvironmentsFailAndAreRebuiltNextTime) {
  {
    fakes::ScopedEnv skip("FAKE_UV_SKIP", "requests");
    auto folder = manager().ensure_venv(kTwo, {});
    ASSERT_FALSE(folder);
    const fs::path site = venv_site_packages_dir(venvs() / dependency_set_hash(kTwo));
    EXPECT_EQ(folder.error().message(),
              "uv reported success but " + site.string() + " is missing the installed packages");
  }
  auto folder = manager().ensure_venv(kTwo, {});
  ASSERT_TRUE(folder) << folder.error().message();
  EXPECT_TRUE(logged("Rebuilding venv " + folder->filename().string() +
                     ": site-packages missing expected packages"));

  struct Case {
    std::string fail;
    std::string message;
  };
  for (const Case& c : {Case{"venv", "Failed to create virtual environment: error: scripted "
                                     "failure of `uv venv`\n"},
                        Case{"pip install", "Failed to install packages into virtual environment: "
                                            "error: scripted failure of `uv pip install`\n"}}) {
    fs::remove_all(venvs());
    fakes::ScopedEnv fail("FAKE_UV_FAIL", c.fail);
    auto failed = manager().ensure_venv(kTwo, {});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message(), c.message);
  }
}

TEST_F(VenvEnvironments, UsesOfOneSetAtOnceTakeTurns) {
  std::vector<std::expected<fs::path, PythonError>> results(3);
  std::vector<std::thread> threads;
  for (auto& result : results)
    threads.emplace_back(
        [&] { result = manager().ensure_venv(kTwo, std::vector<std::string>{"x@1"}); });
  for (auto& thread : threads)
    thread.join();
  for (const auto& result : results)
    ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(commands(), (std::vector<std::string>{"python install", "venv", "pip install"}));
  EXPECT_EQ(metadata(*results[0])["used_by_packages"], nlohmann::json::array({"x@1"}));
}

TEST_F(VenvEnvironments, ReuseTestAlone) {
  const fs::path folder = venvs() / "x";
  const fs::path site = folder / "lib" / "python3.11" / "site-packages";
  fs::create_directories(site / "Typing_Extensions-4.9.0.dist-info");
  fs::create_directories(site / "numpy.dist-info");
  fs::create_directories(site / "requests-2.31.0.egg-info");
  const ResolvedDependencySet typing{{{"typing_extensions", "4.9.0"}}, k311};
  EXPECT_EQ(venv_rebuild_reason(folder, typing), std::nullopt);
  EXPECT_EQ(venv_rebuild_reason(folder, {{{"numpy", "1"}}, k311}),
            "site-packages missing expected packages");
  EXPECT_EQ(venv_rebuild_reason(folder, {{{"requests", "2.31.0"}}, k311}),
            "site-packages missing expected packages");
  // A pin for another platform is left out by the installer, so it may be missing.
  EXPECT_EQ(venv_rebuild_reason(folder, {{{"typing_extensions", "4.9.0"},
                                          {"colorama", "0.4.6 ; sys_platform == 'win32'"}},
                                         k311}),
            std::nullopt);
  EXPECT_FALSE(site_packages_has_expected_packages(site, {{}, k311}));
  EXPECT_EQ(venv_rebuild_reason(venvs() / "empty", typing), "site-packages missing");
}

} // namespace
} // namespace zel::core::python_test
