#include "zel/core/python/venv_metadata.hpp"

#include "base/codec/json.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>

namespace zel::core {
namespace {

using std::chrono::seconds;
using std::chrono::sys_seconds;

template <class T> std::string read_error(std::string_view json) {
  auto read = base::codec::read_json<T>(json);
  return read ? std::string("(read)") : read.error().message();
}

TEST(PythonRecords, VersionForms) {
  const PythonVersion with_patch{3, 11, 9};
  const PythonVersion no_patch{3, 11, std::nullopt};
  struct Case {
    std::string_view json;
    PythonVersion expected;
  };
  for (const Case& c : {
           Case{R"({"major": 3, "minor": 11, "patch": 9})", with_patch},
           Case{"[3, 11, 9]", with_patch},
           Case{R"({"minor": 11, "major": 3})", no_patch},
           Case{R"({"major": 3, "minor": 11, "patch": null, "build": {"x": [1]}})", no_patch},
           Case{"[3, 11, null]", no_patch},
       }) {
    auto read = base::codec::read_json<PythonVersion>(c.json);
    ASSERT_TRUE(read) << c.json << ": " << read.error().message();
    EXPECT_EQ(*read, c.expected) << c.json;
  }

  EXPECT_EQ(read_error<PythonVersion>("[3, 11]"),
            "invalid length 2, expected struct PythonVersion with 3 elements at line 1 column 7");
  EXPECT_EQ(read_error<PythonVersion>("[3, 11, 9, 1]"), "trailing characters at line 1 column 12");
  EXPECT_EQ(read_error<PythonVersion>(R"({"minor": 11})"),
            "missing field `major` at line 1 column 13");
  EXPECT_EQ(read_error<PythonVersion>("{}"), "missing field `major` at line 1 column 2");
  EXPECT_EQ(read_error<PythonVersion>(R"({"major": 256, "minor": 1})"),
            "invalid value: integer `256`, expected u8 at line 1 column 13");
  EXPECT_EQ(read_error<PythonVersion>(R"({"major": -1, "minor": 1})"),
            "invalid value: integer `-1`, expected u8 at line 1 column 12");
  EXPECT_EQ(read_error<PythonVersion>(R"({"major": 3.0, "minor": 1})"),
            "invalid type: floating point `3.0`, expected u8 at line 1 column 13");
  EXPECT_EQ(read_error<PythonVersion>(R"({"major": 3, "major": 3})"),
            "duplicate field `major` at line 1 column 20");
  EXPECT_EQ(read_error<PythonVersion>(R"("3.11")"),
            "invalid type: string \"3.11\", expected struct PythonVersion at line 1 column 6");
}

TEST(PythonRecords, DependencySetForms) {
  auto read = base::codec::read_json<ResolvedDependencySet>(
      R"({"packages": {"numpy": "1", "Zlib": "2", "numpy": "3"},
          "python_version": {"major": 3, "minor": 11}, "extra": 1})");
  ASSERT_TRUE(read) << read.error().message();
  // Byte order: capitals first; a repeated name keeps its later value.
  ASSERT_EQ(read->packages.size(), 2u);
  EXPECT_EQ(read->packages.begin()->first, "Zlib");
  EXPECT_EQ(read->packages.at("numpy"), "3");
  EXPECT_EQ(
      base::codec::write_compact(*read),
      R"({"packages":{"Zlib":"2","numpy":"3"},"python_version":{"major":3,"minor":11,"patch":null}})");
  EXPECT_EQ(
      base::codec::read_json<ResolvedDependencySet>(base::codec::write_compact(*read)).value(),
      *read);

  EXPECT_TRUE(base::codec::read_json<ResolvedDependencySet>(R"([{}, [3, 13, null]])"));
  EXPECT_EQ(read_error<ResolvedDependencySet>(R"({"python_version": [3, 11, null]})"),
            "missing field `packages` at line 1 column 33");
  EXPECT_EQ(read_error<ResolvedDependencySet>(R"({"packages": {}})"),
            "missing field `python_version` at line 1 column 16");
  EXPECT_EQ(read_error<ResolvedDependencySet>(R"({"packages": {"a": 1}})"),
            "invalid type: integer `1`, expected a string at line 1 column 20");
  EXPECT_EQ(read_error<ResolvedDependencySet>(R"({"packages": ["a"]})"),
            "invalid type: sequence, expected a map at line 1 column 13");
  EXPECT_EQ(read_error<ResolvedDependencySet>(R"({"packages": {}, "python_version": null})"),
            "invalid type: null, expected struct PythonVersion at line 1 column 39");
  EXPECT_EQ(read_error<ResolvedDependencySet>("[{}]"),
            "invalid length 1, expected struct ResolvedDependencySet with 2 elements at line 1 "
            "column 4");
}

TEST(VenvMetadataFile, WritesTheSpecifiedFormAndReadsItBack) {
  VenvMetadata metadata;
  metadata.hash = "4110ea043a6cfabf";
  metadata.dependency_set.packages = {{"numpy", "1.26.4"}};
  metadata.dependency_set.python_version = {3, 11, std::nullopt};
  metadata.created_at = sys_seconds(seconds(1700000000));
  metadata.last_used = sys_seconds(seconds(1700000100));
  metadata.used_by_packages = {"acme/rig@1.0.0"};
  metadata.path = "C:\\Users\\u\\.zel\\venvs\\4110ea043a6cfabf";
  const std::string json = write_venv_metadata(metadata).value();
  EXPECT_EQ(json, R"({
  "hash": "4110ea043a6cfabf",
  "dependency_set": {
    "packages": {
      "numpy": "1.26.4"
    },
    "python_version": {
      "major": 3,
      "minor": 11,
      "patch": null
    }
  },
  "created_at": 1700000000,
  "last_used": 1700000100,
  "used_by_packages": [
    "acme/rig@1.0.0"
  ],
  "path": "C:\\Users\\u\\.zel\\venvs\\4110ea043a6cfabf"
})");
  EXPECT_EQ(read_venv_metadata(json).value(), metadata);

  VenvMetadata empty = metadata;
  empty.dependency_set.packages.clear();
  empty.used_by_packages.clear();
  const std::string empties = write_venv_metadata(empty).value();
  EXPECT_NE(empties.find("\"packages\": {}"), std::string::npos);
  EXPECT_NE(empties.find("\"used_by_packages\": []"), std::string::npos);

  VenvMetadata not_utf8 = metadata;
  not_utf8.path = "/home/\xff";
  EXPECT_FALSE(write_venv_metadata(not_utf8));
}

TEST(VenvMetadataFile, ReadingRules) {
  const std::string set = R"("dependency_set": {"packages": {}, "python_version": [3, 11, null]})";
  auto without_last_used = read_venv_metadata(
      R"({"hash": "h", )" + set +
      R"(, "created_at": -86400, "used_by_packages": [], "path": "/v", "more": {"a": 1}})");
  ASSERT_TRUE(without_last_used) << without_last_used.error().message();
  EXPECT_EQ(without_last_used->created_at, sys_seconds(seconds(-86400)));
  EXPECT_FALSE(without_last_used->last_used);
  // A time before 1970 is written as 0; the unknown key is gone.
  const std::string written = write_venv_metadata(*without_last_used).value();
  EXPECT_NE(written.find("\"created_at\": 0,"), std::string::npos);
  EXPECT_NE(written.find("\"last_used\": null,"), std::string::npos);
  EXPECT_EQ(written.find("more"), std::string::npos);

  for (std::string_view missing :
       {"hash", "dependency_set", "created_at", "used_by_packages", "path"}) {
    nlohmann::json full = nlohmann::json::parse(R"({"hash": "h", )" + set +
                                                R"(, "created_at": 1, "last_used": null,
                                                    "used_by_packages": [], "path": "/v"})");
    full.erase(std::string(missing));
    auto read = read_venv_metadata(full.dump());
    ASSERT_FALSE(read) << missing;
    EXPECT_EQ(read.error().message().substr(0, 16 + missing.size()),
              "missing field `" + std::string(missing) + "`")
        << missing;
  }
  EXPECT_FALSE(read_venv_metadata(R"({"hash": "h", )" + set +
                                  R"(, "created_at": 1.5, "used_by_packages": [], "path": "/v"})"));
  EXPECT_FALSE(read_venv_metadata(
      R"({"hash": "h", )" + set +
      R"(, "created_at": 99999999999999999999, "used_by_packages": [], "path": "/v"})"));
  EXPECT_FALSE(read_venv_metadata(R"({"hash": "h", )" + set +
                                  R"(, "created_at": 1, "used_by_packages": [], "path": "/v"} x)"));
}

} // namespace
} // namespace zel::core
