// Child processes: start a program with its arguments, folder, environment and standard
// streams; wait for it, kill it; and look at other processes by id.
#pragma once

#include "platform/unique_fd.hpp"

#include <chrono>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace platform {

// Where one standard stream of a child goes.
struct Stdio {
  enum class Kind { Inherit, Null, Pipe, File };
  Kind kind = Kind::Inherit;
  // Kind::File: the file, opened for reading (standard input) or created for writing.
  std::filesystem::path path = {};
  // Kind::File, output streams: append instead of truncating.
  bool append = false;

  static Stdio inherit() { return {}; }
  static Stdio null() { return {Kind::Null, {}, false}; }
  static Stdio pipe() { return {Kind::Pipe, {}, false}; }
  static Stdio file(std::filesystem::path path, bool append = false) {
    return {Kind::File, std::move(path), append};
  }
};

struct SpawnOptions {
  // A path with a folder part is used as it is (relative to `working_dir` when relative). A
  // bare name is searched along the PATH that the child gets, then along the PATH of this
  // process.
  std::filesystem::path program = {};
  // The arguments after the program's own name.
  std::vector<std::string> args = {};
  // The child's current folder; empty keeps this process's.
  std::filesystem::path working_dir = {};
  // The child's whole environment; when none, it inherits this process's.
  std::optional<std::map<std::string, std::string>> env = {};
  // Set on top of the environment above.
  std::map<std::string, std::string> extra_env = {};
  Stdio in = {};
  Stdio out = {};
  Stdio err = {};
  // Detached: the child gets a session and process group of its own, so it outlives this
  // process and does not receive the terminal's signals meant for it.
  bool new_session = false;
  // A process group of its own (the child leads it), so that kill_group() also ends whatever
  // the child started. Implied by new_session.
  bool own_process_group = false;
  // Windows hosts: start console programs without a console window. No effect elsewhere.
  bool hide_console_window = false;
};

struct SpawnError {
  // WorkingFolder: the child's folder is missing, not a folder, or may not be entered; the
  // program itself was not the trouble.
  enum class Kind { NotFound, PermissionDenied, WorkingFolder, Other };
  Kind kind = Kind::Other;
  // The operating system's error number.
  int os_error = 0;
  // Kind::WorkingFolder: the folder.
  std::filesystem::path working_dir = {};

  // The operating system's text (os_error_text), e.g. "No such file or directory"; for a
  // working folder "cannot enter the working folder {}: {}" with the folder and that text.
  std::string message() const;
};

// How a child ended.
struct ExitStatus {
  // The exit code, or the negated number of the signal that ended the child (-9 for a kill),
  // so that a crash stays apart from any exit code.
  int code = 0;

  bool success() const { return code == 0; }
  std::optional<int> signal() const { return code < 0 ? std::optional<int>(-code) : std::nullopt; }
  bool operator==(const ExitStatus&) const = default;
};

// A started child. Waiting and killing may happen from different threads at once. Dropping
// an unwaited child leaves it running; it is reaped in the background when it ends.
class Child {
public:
  Child(Child&&) noexcept;
  Child& operator=(Child&&) noexcept;
  ~Child();

  int pid() const;

  // The parent's ends of piped output streams; each can be taken once (invalid afterwards or
  // when the stream is not a pipe). Closing them is the taker's business.
  UniqueFd take_stdout();
  UniqueFd take_stderr();

  // Blocks until the child has ended.
  std::expected<ExitStatus, std::error_code> wait();
  // The status when the child has ended, none while it runs.
  std::expected<std::optional<ExitStatus>, std::error_code> try_wait();
  // Waits at most `timeout`; none when the child still runs then.
  std::expected<std::optional<ExitStatus>, std::error_code>
  wait_for(std::chrono::milliseconds timeout);

  // Ends the child at once (SIGKILL). A child that has already ended is not an error.
  std::expected<void, std::error_code> kill();
  // Ends the child's whole process group at once: the child and what it started. Only for a
  // child spawned with own_process_group or new_session; a group already gone is not an error.
  std::expected<void, std::error_code> kill_group();

  struct State;

private:
  friend std::expected<Child, SpawnError> spawn(const SpawnOptions& options);
  explicit Child(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// Starts the child. Descriptors of this process never leak into it: only its three standard
// streams are passed on.
std::expected<Child, SpawnError> spawn(const SpawnOptions& options);

// Whether a process with this id runs (an ended, unreaped one does not count).
bool is_alive(int pid);

// The executable file of a running process, when it can be read.
std::optional<std::filesystem::path> executable_path(int pid);

// Ends the process with this id at once (SIGKILL).
std::expected<void, std::error_code> kill_process(int pid);

// Waits at most `timeout` for the process with this id, whoever's child it is, to end; whether
// it has (an ended, unreaped one counts as ended, as for is_alive).
bool wait_for_process_end(int pid, std::chrono::milliseconds timeout);

} // namespace platform
