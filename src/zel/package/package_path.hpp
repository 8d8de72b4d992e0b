// Package paths of the form "creator/slug": the segment rule, the parse with its three
// failures, and the derived forms (slug, dotted file-name form and its reading back).
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zel::package {

struct PackagePathError;

// A validated package path, kept exactly as written. Only `parse_package_path` (directly or
// through `package_path_from_dotted`) makes one, so both segments always satisfy the rule.
class PackagePath {
public:
  const std::string& text() const { return text_; }
  // Byte position of the one '/' in `text()`.
  std::size_t slash() const { return slash_; }
  std::string_view creator() const { return std::string_view(text_).substr(0, slash_); }
  std::string_view slug() const { return std::string_view(text_).substr(slash_ + 1); }

  friend bool operator==(const PackagePath&, const PackagePath&) = default;

private:
  friend std::expected<PackagePath, PackagePathError> parse_package_path(std::string text);
  PackagePath(std::string text, std::size_t slash) : text_(std::move(text)), slash_(slash) {}

  std::string text_;
  std::size_t slash_;
};

struct PackagePathError {
  enum class Kind {
    Empty,      // the text is empty
    BadForm,    // no '/' or more than one
    BadSegment, // a segment breaks the segment rule
  };

  Kind kind;
  // The input text (BadForm, BadSegment).
  std::string path;
  // A copy of the failing segment, possibly empty (BadSegment).
  std::string segment;

  // The display text shown to users, after any prefix of the caller's own.
  std::string message() const;

  friend bool operator==(const PackagePathError&, const PackagePathError&) = default;
};

// True when the segment is not empty, neither begins nor ends with '-', and holds only
// 'a'-'z', '0'-'9' and '-'.
bool is_valid_path_segment(std::string_view segment);

// Checks the one-'/' form first, then the creator, then the slug; the first failure wins.
std::expected<PackagePath, PackagePathError> parse_package_path(std::string text);

std::string_view package_path_creator(const PackagePath& path);
std::string_view package_path_slug(const PackagePath& path);
// "creator.slug", the name under which a package's Houdini package file is written.
std::string package_path_dotted(const PackagePath& path);
// Reads a dotted form back: the first '.' becomes '/', and the result must parse. None
// otherwise (the parse error is dropped).
std::optional<PackagePath> package_path_from_dotted(std::string_view dotted);

} // namespace zel::package
