// The fast reader against the parser: on every document it either leaves the text to the
// parser or builds the parser's own tree, and it never takes a document the parser refuses.
// Checked over the TOML test suite, the fixtures of the readers, a table of definitions the
// rules of TOML refuse, and thousands of mutations of real documents.
#include "base/toml/fast_parse.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/toml/parse_toml.hpp"
#include "base/toml/toml_describe.hpp"
#include "base/toml/toml_tree_difference.hpp"

namespace base::toml {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return std::move(out).str();
}

// Whether the parser reads `text` to a document no reader refuses outright: numbers beyond
// 64 bits are kept for readers to describe, so a document holding one counts as refused.
bool parser_accepts(const TomlTree& root) {
  return !find_number_fault(root, [](const TomlValue& number) -> std::optional<ReadError> {
            if (number.out_of_range())
              return ReadError{};
            return std::nullopt;
          }).has_value();
}

enum class Outcome { Left, Taken };

// The fast reader's outcome on `text`, failing the test where it takes a document the parser
// refuses or builds a tree other than the parser's.
Outcome check_against_parser(const std::string& text, const std::string& label) {
  ::toml::table fast;
  if (!fast_parse_toml(text, fast))
    return Outcome::Left;
  auto root = parse_toml(text);
  if (!root) {
    ADD_FAILURE() << label << ": taken, but the parser refuses it (" << root.error().message
                  << "):\n"
                  << text;
    return Outcome::Taken;
  }
  EXPECT_TRUE(parser_accepts(*root)) << label << ": taken with a number the parser cannot hold";
  const std::string difference = testing::toml_tree_difference(fast, *root->node());
  EXPECT_EQ(difference, "") << label << ":\n" << text;
  return Outcome::Taken;
}

fs::path corpus_dir() {
  return fs::path(BF_TESTS_DIR) / "../../shared/corpora/toml-test/tests";
}

TEST(FastParseTest, CorpusDocumentsAreLeftOrReadAsTheParserReadsThem) {
  std::istringstream list(read_file(corpus_dir() / "files-toml-1.1.0"));
  std::size_t valid_taken = 0, invalid = 0;
  for (std::string file; std::getline(list, file);) {
    if (!file.ends_with(".toml"))
      continue;
    const std::string text = read_file(corpus_dir() / file);
    if (file.starts_with("invalid/")) {
      ++invalid;
      ::toml::table fast;
      EXPECT_FALSE(fast_parse_toml(text, fast)) << file << " taken:\n" << text;
    } else if (check_against_parser(text, file) == Outcome::Taken) {
      ++valid_taken;
    }
  }
  EXPECT_GT(invalid, 100u);
  // The common forms are the fast reader's own: a good part of the valid documents.
  EXPECT_GT(valid_taken, 50u);
}

// A package manifest as packages carry them, with every section the model knows.
constexpr std::string_view kManifest = R"(# A rigging kit — by Zoë
[package]
path = "studio/rig-kit"
name = "Rig Kit ✓ 🦊"
version = "1.4.2"
description = "Auto-rigging tools: \"quick\" setups\tand \\ paths"
authors = ["Ann Example <ann@example.com>", 'Bjørn <bjorn@example.com>']
license = "MIT"
keywords = [ "houdini",
  "rigging", # the main one
]

[compat]
houdini = ">=20.5,<22"
platforms = ['windows-x86_64', "linux-x86_64"]

[[registries]]
name = "studio"
url = "https://registry.example.com"

[[registries]]
name = "public"
url = 'https://public.example.com'

[dependencies]
"acme/base" = "^1.0"
"acme/extra" = { version = "^2.3", optional = true }
"acme/git" = { git = "https://example.com/g.git", rev = "abc123" }

[python_dependencies]
numpy = ">=1.24"

[runtime]
RIG_PATH = { method = "prepend", value = "$ZEL_PACKAGE_ROOT/lib" }
RIG_LEVEL = 3
RIG_MAX = -9223372036854775808
env.nested.deep = 'x'
env.nested.other = +1_000

[scripts]
build = "python -m rig.build"
test = { cmd = "pytest", env = { CI = "1" } }
)";

std::vector<std::string> fixtures() {
  std::vector<std::string> out{std::string(kManifest)};
  std::string crlf;
  for (char c : kManifest) {
    if (c == '\n')
      crlf += '\r';
    crlf += c;
  }
  out.push_back(crlf);
  // The seeds of the manifest, configuration and lock-file fuzz targets: real files of each.
  for (const char* dir :
       {"zel/package/fuzz/seeds", "zel/config/fuzz/seeds", "zel/core/store/fuzz/seeds"}) {
    for (const auto& entry : fs::directory_iterator(fs::path(BF_TESTS_DIR) / dir))
      out.push_back(read_file(entry.path()));
  }
  return out;
}

TEST(FastParseTest, FixturesAreLeftOrReadAsTheParserReadsThem) {
  const auto files = fixtures();
  EXPECT_EQ(check_against_parser(files[0], "manifest"), Outcome::Taken);
  EXPECT_EQ(check_against_parser(files[1], "manifest with CRLF"), Outcome::Taken);
  for (std::size_t i = 2; i < files.size(); ++i)
    check_against_parser(files[i], "fixture " + std::to_string(i));
}

// Definitions the rules refuse or that the fast reader does not check whole; each must be left
// to the parser (which then refuses it, or reads it itself).
TEST(FastParseTest, DefinitionsItDoesNotCheckWholeAreLeftToTheParser) {
  const char* cases[] = {
      "a = 1\na = 2\n",
      "a = 1\n\"a\" = 2\n",
      "[a]\n[a]\n",
      "[a.b]\n[a]\n[a]\n",
      "[a]\nb.c = 1\n[a.b]\n",
      "[a]\nb.c = 1\n[a.b.d]\n",
      "[a.b.c]\n[a]\nb.c.t = 1\n",
      "[a.b]\n[a]\nb.x = 1\n",
      "a = {}\n[a]\n",
      "a = { b = 1 }\na.c = 2\n",
      "a = { b = 1 }\n[a.c]\n",
      "a = [{ b = 1 }]\n[[a]]\n",
      "[[a]]\n[a]\n",
      "[a]\n[[a]]\n",
      "a = 1\n[a]\n",
      "a.b = 1\na = 2\n",
      "a.b = 1\na.b.c = 2\n",
      "x = { a = 1, a = 2 }\n",
      "x = { a = 1, }\n",
      "x = { a = 1,\n b = 2 }\n",
      "x = 9223372036854775808\n",
      "x = -9223372036854775809\n",
      "x = 99999999999999999999999\n",
      "x = 01\n",
      "x = 1__0\n",
      "x = 1_\n",
      "x = _1\n",
      "x = 0x10\n",
      "x = 1.5\n",
      "x = 1e5\n",
      "x = inf\n",
      "x = 1979-05-27\n",
      "x = 07:32\n",
      "x = \"\"\"a\"\"\"\n",
      "x = '''a'''\n",
      "x = \"\\e\"\n",
      "x = \"\\u00e9\"\n",
      "x = \"\\x41\"\n",
      "\xC3\xA9 = 1\n",
      "x = \"\xC3\"\n",
      "x = '\xC0\xAF'\n",
      "x = \"\xED\xA0\x80\"\n",
      "x = \"\xF4\x90\x80\x80\"\n",
      "x = \"\xE2\x82\"\n",
      "# \xF0\x9F\x98\n",
      "# \x80\n",
      "\"\" = 1\n",
      "x = \"a\tb\x7f\"\n",
      "x = \"a\rb\"\n",
      "x = 1\ry = 2\n",
      "# \x01\n",
      "x = truex\n",
      "x = 1 2\n",
      "x =\n",
      "[[a] ]\n",
      "[ [a]]\n",
      "[a]x\n",
      "\xEF\xBB\xBFx = 1\n",
  };
  for (const char* text : cases) {
    ::toml::table fast;
    EXPECT_FALSE(fast_parse_toml(text, fast)) << text;
  }
  std::string deep = "x = ";
  deep.append(100, '[');
  deep.append(100, ']');
  ::toml::table fast;
  EXPECT_FALSE(fast_parse_toml(deep + "\n", fast));
  std::string long_key = "a";
  for (int i = 0; i < 20; ++i)
    long_key += ".a";
  EXPECT_FALSE(fast_parse_toml("[" + long_key + "]\n", fast));
}

// Single-byte deletions, insertions and swaps at every position of real documents, then
// seeded runs of several edits: each variant is left to the parser or read as the parser reads
// it, so that no near-miss of a valid document slips through.
TEST(FastParseTest, MutationsOfRealDocumentsAreLeftOrReadAsTheParserReadsThem) {
  const std::string documents[] = {
      std::string(kManifest.substr(0, kManifest.find("[python_dependencies]"))),
      "[package]\npath = 'a/b'\nname = \"n\"\n[x.y]\nz = [1, -2, { q = true }]\n[[t]]\nk.l = 0\n",
  };
  const char inserted[] = {'"', '\'', '[', ']', '{', '}', '=', ',', '.',  '#',    '\n',   '\r',
                           ' ', '\\', '0', '9', 'a', '_', '-', '+', '\t', '\x7f', '\xC3', '\0'};
  std::size_t cases = 0, taken = 0;
  const auto check = [&](const std::string& text) {
    ++cases;
    if (check_against_parser(text, "mutation " + std::to_string(cases)) == Outcome::Taken)
      ++taken;
  };
  for (const std::string& doc : documents) {
    for (std::size_t at = 0; at < doc.size(); ++at) {
      check(std::string(doc).erase(at, 1));
      if (at + 1 < doc.size()) {
        std::string swapped = doc;
        std::swap(swapped[at], swapped[at + 1]);
        check(swapped);
      }
      check(std::string(doc).insert(at, 1, inserted[at % sizeof inserted]));
      check(std::string(doc).insert(at, 1, inserted[(at * 7 + 3) % sizeof inserted]));
    }
  }
  std::mt19937 rng(19);
  for (int run = 0; run < 1000; ++run) {
    std::string text = documents[run % 2];
    for (int edits = 1 + static_cast<int>(rng() % 3); edits > 0; --edits) {
      const std::size_t at = rng() % text.size();
      const char c = inserted[rng() % sizeof inserted];
      switch (rng() % 3) {
      case 0: text.erase(at, 1); break;
      case 1: text.insert(at, 1, c); break;
      default: text[at] = c; break;
      }
    }
    check(text);
  }
  // Many edits (inside strings, comments, blanks) keep a document the fast reader takes.
  EXPECT_GT(taken, cases / 10);
}

// A document the fast reader takes but a reader refuses comes back with the parser's answer:
// the error is placed in the text, which the fast reader's tree cannot do.
TEST(FastParseTest, ReadFailuresGetTheirPlaceFromTheParser) {
  const std::string text = "a = 1\nb = 'x'\n";
  const auto read_b_as_integer = [](const TomlValue& root) -> std::expected<int, ReadError> {
    auto b = root.find("b");
    if (b->kind() != TomlKind::Integer)
      return std::unexpected(ReadError{"not an integer", b->span(), {}});
    return 0;
  };
  EXPECT_FALSE(read_toml_fast<int>(text, +read_b_as_integer));
  auto slow = parse_toml_borrowing(text);
  ASSERT_TRUE(slow);
  EXPECT_EQ(read_b_as_integer(*slow).error().location, (Span{10, 13}));
  const auto read_a = [](const TomlValue& root) -> std::expected<int, ReadError> {
    return static_cast<int>(root.find("a")->integer());
  };
  EXPECT_EQ(read_toml_fast<int>(text, +read_a), 1);
}

} // namespace
} // namespace base::toml
