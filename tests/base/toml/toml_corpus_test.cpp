// The TOML community's language test suite, as its TOML 1.1.0 list names the files: every
// valid document parses to the values of its JSON twin, every invalid one is refused.
#include "base/toml/parse_toml.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/toml/scan_toml.hpp"
#include "base/toml/toml_describe.hpp"

namespace base::toml {
namespace {

namespace fs = std::filesystem;

fs::path corpus_dir() {
  return fs::path(BF_TESTS_DIR) / "../../shared/corpora/toml-test/tests";
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return std::move(out).str();
}

std::vector<std::string> listed_files() {
  std::vector<std::string> files;
  std::istringstream list(read_file(corpus_dir() / "files-toml-1.1.0"));
  for (std::string line; std::getline(list, line);) {
    if (line.ends_with(".toml"))
      files.push_back(line);
  }
  return files;
}

// A date-time as its parts, so that notations of one instant compare equal ("T" or a blank
// between date and time, "z" or "Z", fractions with or without trailing zeros).
struct DateTime {
  std::string date; // "YYYY-MM-DD" or empty
  std::string time; // "hh:mm:ss" or empty
  long nanos = 0;   // fraction of the second
  std::string zone; // "Z", "+hh:mm", "-hh:mm" or empty (local)

  friend bool operator==(const DateTime&, const DateTime&) = default;
};

DateTime parse_datetime(std::string text) {
  DateTime out;
  for (char& c : text) {
    if (c == 't' || c == ' ')
      c = 'T';
    if (c == 'z')
      c = 'Z';
  }
  std::size_t at = 0;
  if (text.size() >= 10 && text[4] == '-') {
    out.date = text.substr(0, 10);
    at = text.size() > 10 && text[10] == 'T' ? 11 : 10;
  }
  if (at < text.size()) {
    out.time = text.substr(at, 5) + ":00";
    at += 5;
    if (at < text.size() && text[at] == ':') {
      out.time = text.substr(at - 5, 8);
      at += 3;
    }
    if (at < text.size() && text[at] == '.') {
      std::string digits;
      for (++at; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
        digits += text[at];
      digits.resize(9, '0');
      out.nanos = std::stol(digits);
    }
    out.zone = text.substr(at);
    if (out.zone == "+00:00" || out.zone == "-00:00")
      out.zone = "Z";
  }
  return out;
}

std::string datetime_type(const DateTime& value) {
  if (value.date.empty())
    return "time-local";
  if (value.time.empty())
    return "date-local";
  return value.zone.empty() ? "datetime-local" : "datetime";
}

// Compares a parsed value with the suite's tagged JSON form; the first difference is named.
std::string difference(const TomlValue& value, const nlohmann::json& expected,
                       const std::string& where) {
  const auto differs = [&](const std::string& what) { return where + ": " + what; };
  if (expected.is_array()) {
    if (value.kind() != TomlKind::Array || value.size() != expected.size())
      return differs("not an array of " + std::to_string(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (auto d = difference(value.item(i), expected[i], where + "[" + std::to_string(i) + "]");
          !d.empty())
        return d;
    }
    return {};
  }
  if (!expected.contains("type") || !expected["type"].is_string() || !expected.contains("value")) {
    if (value.kind() != TomlKind::Table || value.size() != expected.size())
      return differs("not a table of " + std::to_string(expected.size()) + " entries");
    for (const auto& [key, item] : expected.items()) {
      const auto found = value.find(key);
      if (!found)
        return differs("no key " + key);
      if (auto d = difference(*found, item, where + "." + key); !d.empty())
        return d;
    }
    return {};
  }
  const std::string type = expected["type"];
  const std::string text = expected["value"];
  if (type == "string")
    return value.kind() == TomlKind::String && value.text() == text ? "" : differs("string");
  if (type == "bool") {
    return value.kind() == TomlKind::Boolean && value.boolean() == (text == "true")
               ? ""
               : differs("bool");
  }
  if (type == "integer") {
    if (value.kind() != TomlKind::Integer || value.out_of_range())
      return differs("not a 64-bit integer");
    return std::to_string(value.integer()) == text ? "" : differs("integer " + text);
  }
  if (type == "float") {
    if (value.kind() != TomlKind::Float || value.out_of_range())
      return differs("not a float");
    const double want = text == "nan"    ? NAN
                        : text == "inf"  ? INFINITY
                        : text == "-inf" ? -INFINITY
                                         : std::strtod(text.c_str(), nullptr);
    const bool same = std::isnan(want) ? std::isnan(value.floating())
                                       : want == value.floating() &&
                                             std::signbit(want) == std::signbit(value.floating());
    return same ? "" : differs("float " + text);
  }
  if (value.kind() != TomlKind::DateTime)
    return differs("not a date-time");
  const DateTime want = parse_datetime(text);
  const DateTime got = parse_datetime(value.text());
  if (datetime_type(got) != type)
    return differs("a " + datetime_type(got) + ", not a " + type);
  return got == want ? "" : differs(value.text() + " is not " + text);
}

class TomlCorpusTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(corpus_dir() / "files-toml-1.1.0"))
        << "the TOML test suite is expected at " << corpus_dir();
    files_ = listed_files();
    ASSERT_GT(files_.size(), 500u);
  }
  std::vector<std::string> files_;
};

TEST_F(TomlCorpusTest, ValidDocumentsReadToTheirValues) {
  std::size_t checked = 0;
  for (const std::string& file : files_) {
    if (!file.starts_with("valid/"))
      continue;
    ++checked;
    const std::string text = read_file(corpus_dir() / file);
    // The scan ahead of the parser follows every valid document to its end, so that no part
    // of one escapes its checks.
    EXPECT_TRUE(scan_toml(text).complete) << file;
    auto root = parse_toml(text);
    if (!root) {
      ADD_FAILURE() << file << " refused: " << root.error().message;
      continue;
    }
    const std::string json_file = file.substr(0, file.size() - 5) + ".json";
    const auto expected = nlohmann::json::parse(read_file(corpus_dir() / json_file));
    const std::string d = difference(*root, expected, "");
    EXPECT_TRUE(d.empty()) << file << " " << d;
  }
  EXPECT_GT(checked, 100u);
}

// Integers beyond 64 bits are kept (marked out of range) for readers to describe, so a
// document holding one counts as refused: no reader takes its value.
TEST_F(TomlCorpusTest, InvalidDocumentsAreRefused) {
  std::size_t checked = 0;
  for (const std::string& file : files_) {
    if (!file.starts_with("invalid/"))
      continue;
    ++checked;
    const std::string text = read_file(corpus_dir() / file);
    auto root = parse_toml(text);
    if (!root)
      continue;
    const bool unreadable_number =
        find_number_fault(*root, [](const TomlValue& number) -> std::optional<ReadError> {
          if (number.out_of_range())
            return ReadError{};
          return std::nullopt;
        }).has_value();
    EXPECT_TRUE(unreadable_number) << file << " accepted:\n" << text;
  }
  EXPECT_GT(checked, 100u);
}

} // namespace
} // namespace base::toml
