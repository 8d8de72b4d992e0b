#include "zel/core/script_run/command_tokens.hpp"

#include "base/text/utf8.hpp"

#include <fmt/core.h>

#include <cstdlib>

namespace zel::core {

namespace {

// The rules only ever look at ASCII characters, and in UTF-8 no byte of a longer sequence is
// ASCII, so walking bytes gives the same result as walking characters.

bool is_name_start(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool is_name_char(char c) {
  return is_name_start(c) || (c >= '0' && c <= '9');
}

bool is_valid_name(std::string_view name) {
  if (name.empty() || !is_name_start(name.front()))
    return false;
  for (char c : name)
    if (!is_name_char(c))
      return false;
  return true;
}

bool is_shell_char(char c) {
  switch (c) {
  case '\n':
  case '\r':
  case '&':
  case '(':
  case ')':
  case ';':
  case '<':
  case '>':
  case '`':
  case '|': return true;
  default: return false;
  }
}

class Tokenizer {
public:
  Tokenizer(std::string_view source, const std::map<std::string, std::string>& variables)
      : source_(source), variables_(variables) {}

  std::expected<Tokenized, TokenizeError> run() {
    while (pos_ < source_.size()) {
      char c = source_[pos_++];
      if (c == ' ' || c == '\t') {
        finish_argument();
      } else if (is_shell_char(c)) {
        return ShellRoute{fmt::format("unquoted shell metacharacter '{}' in source", c)};
      } else if (c == '\'') {
        std::size_t close = source_.find('\'', pos_);
        if (close == std::string_view::npos)
          return std::unexpected(UnterminatedSingleQuote{});
        current_.append(source_.substr(pos_, close - pos_));
        pos_ = close + 1;
        started_ = true;
      } else if (c == '"') {
        if (auto done = double_quoted(); !done)
          return std::unexpected(done.error());
      } else if (c == '\\') {
        if (pos_ >= source_.size())
          return std::unexpected(TrailingBackslash{});
        current_ += source_[pos_++];
        started_ = true;
      } else if (c == '$') {
        current_ += expand();
        started_ = true;
      } else {
        current_ += c;
        started_ = true;
      }
    }
    finish_argument();
    return std::move(args_);
  }

private:
  void finish_argument() {
    if (!started_)
      return;
    args_.push_back(std::move(current_));
    current_.clear();
    started_ = false;
  }

  std::expected<void, TokenizeError> double_quoted() {
    started_ = true;
    while (pos_ < source_.size()) {
      char c = source_[pos_++];
      if (c == '"')
        return {};
      if (c == '$') {
        current_ += expand();
      } else if (c == '\\') {
        if (pos_ >= source_.size())
          return std::unexpected(TrailingBackslashInDoubleQuotes{});
        current_ += source_[pos_++];
      } else {
        current_ += c;
      }
    }
    return std::unexpected(UnterminatedDoubleQuote{});
  }

  // Entered just after a `$`.
  std::string expand() {
    if (pos_ < source_.size() && source_[pos_] == '{') {
      ++pos_;
      std::size_t close = source_.find('}', pos_);
      std::string_view name = source_.substr(
          pos_, close == std::string_view::npos ? std::string_view::npos : close - pos_);
      bool closed = close != std::string_view::npos;
      pos_ = closed ? close + 1 : source_.size();
      if (closed && is_valid_name(name))
        return lookup_var(name, variables_);
      return fmt::format("${{{}{}", name, closed ? "}" : "");
    }
    if (pos_ < source_.size() && is_name_start(source_[pos_])) {
      std::size_t start = pos_;
      while (pos_ < source_.size() && is_name_char(source_[pos_]))
        ++pos_;
      return lookup_var(source_.substr(start, pos_ - start), variables_);
    }
    return "$";
  }

  std::string_view source_;
  const std::map<std::string, std::string>& variables_;
  std::size_t pos_ = 0;
  std::vector<std::string> args_;
  std::string current_;
  bool started_ = false;
};

} // namespace

std::string lookup_var(std::string_view name, const std::map<std::string, std::string>& variables) {
  if (auto it = variables.find(std::string(name)); it != variables.end())
    return it->second;
  const char* own = std::getenv(std::string(name).c_str());
  if (own != nullptr && base::text::is_valid_utf8(own))
    return own;
  return {};
}

std::expected<Tokenized, TokenizeError>
tokenize_command_line(std::string_view source,
                      const std::map<std::string, std::string>& variables) {
  return Tokenizer(source, variables).run();
}

std::string to_cmd_variables(std::string_view source) {
  std::string out;
  out.reserve(source.size());
  std::size_t pos = 0;
  while (pos < source.size()) {
    char c = source[pos++];
    if (c != '$') {
      out += c;
      continue;
    }
    if (pos < source.size() && is_name_start(source[pos])) {
      std::size_t start = pos;
      while (pos < source.size() && is_name_char(source[pos]))
        ++pos;
      out += fmt::format("%{}%", source.substr(start, pos - start));
      continue;
    }
    if (pos >= source.size() || source[pos] != '{') {
      out += '$';
      continue;
    }
    // "${": read a name up to "}", the end, or a character that cannot stand in it.
    std::size_t start = ++pos;
    while (pos < source.size() && source[pos] != '}' &&
           (pos == start ? is_name_start(source[pos]) : is_name_char(source[pos])))
      ++pos;
    std::string_view name = source.substr(start, pos - start);
    if (pos < source.size() && source[pos] == '}') {
      ++pos;
      if (!name.empty())
        out += fmt::format("%{}%", name);
    } else if (pos >= source.size()) {
      if (!name.empty())
        out += fmt::format("%{}%", name);
    } else {
      // Kept as written; the offending character is copied by the main loop.
      out += "${";
      out += name;
    }
  }
  return out;
}

ShellCommand shell_command(const platform::HostFacts& host, std::string_view source) {
  if (host.os == platform::OsFamily::Windows)
    return {"cmd", {"/C", to_cmd_variables(source)}};
  return {"/bin/sh", {"-c", std::string(source)}};
}

std::filesystem::path
resolve_program(std::string_view program, const std::filesystem::path& working_dir,
                std::string_view executable_suffix,
                const std::function<bool(const std::filesystem::path&)>& is_regular_file) {
  std::filesystem::path written(program);
  if (written.is_absolute() || !written.has_parent_path())
    return written;
  std::filesystem::path joined = working_dir / written;
  if (is_regular_file(joined))
    return joined;
  if (written.has_extension() || executable_suffix.empty())
    return written;
  std::filesystem::path with_suffix = joined;
  with_suffix += executable_suffix;
  if (is_regular_file(with_suffix))
    return with_suffix;
  return written;
}

std::expected<CommandPlan, CommandPlanError>
plan_command_line(std::string_view source, const std::filesystem::path& working_dir,
                  const std::map<std::string, std::string>& variables,
                  const platform::HostFacts& host) {
  auto tokens = tokenize_command_line(source, variables);
  if (!tokens)
    return std::unexpected(CommandPlanError(std::move(tokens.error())));
  if (auto* shell = std::get_if<ShellRoute>(&*tokens)) {
    ShellCommand command = shell_command(host, source);
    std::string written = command.program;
    return CommandPlan{std::move(command.program), std::move(command.args),
                       std::move(shell->reason), std::move(written)};
  }
  auto& args = std::get<std::vector<std::string>>(*tokens);
  if (args.empty() || args.front().empty())
    return std::unexpected(CommandPlanError(EmptyProgramName{}));
  const auto is_regular_file = [](const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
  };
  std::filesystem::path program =
      resolve_program(args.front(), working_dir, host.executable_suffix, is_regular_file);
  std::vector<std::string> rest(std::make_move_iterator(args.begin() + 1),
                                std::make_move_iterator(args.end()));
  return CommandPlan{std::move(program), std::move(rest), std::nullopt, std::move(args.front())};
}

} // namespace zel::core
