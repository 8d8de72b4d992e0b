// Linux: posix_spawn for the start, a pidfd for waiting and signalling. Nothing here installs
// a SIGCHLD handler or reaps children it does not own.
#include "platform/process/process.hpp"

#include "platform/os_error.hpp"
#include "platform/process/program_search.hpp"
#include "platform/thread_name.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

extern char** environ;

namespace platform {

namespace {

std::error_code last_error() {
  return {errno, std::system_category()};
}

SpawnError spawn_error(int os_error) {
  SpawnError error;
  error.os_error = os_error;
  switch (os_error) {
  case ENOENT:
  case ENOTDIR: error.kind = SpawnError::Kind::NotFound; break;
  case EACCES:
  case EPERM: error.kind = SpawnError::Kind::PermissionDenied; break;
  default: error.kind = SpawnError::Kind::Other; break;
  }
  return error;
}

int pidfd_open(pid_t pid) {
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

int pidfd_send_signal(int pidfd, int signal) {
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

// Descriptors 0 to 2 may be free in this process, and a new descriptor could land there; the
// child's dup2 onto the same number would then keep its close-on-exec flag. Moves it up.
std::expected<UniqueFd, int> above_standard(int fd) {
  UniqueFd owned(fd);
  if (fd > STDERR_FILENO)
    return owned;
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (moved < 0)
    return std::unexpected(errno);
  return UniqueFd(moved);
}

struct StreamEnds {
  UniqueFd child;  // dup2'ed onto the standard descriptor in the child
  UniqueFd parent; // kept by the Child for Kind::Pipe
};

std::expected<StreamEnds, int> open_stream(const Stdio& stdio, bool is_input) {
  StreamEnds ends;
  switch (stdio.kind) {
  case Stdio::Kind::Inherit: return ends;
  case Stdio::Kind::Null:
  case Stdio::Kind::File: {
    int flags = O_CLOEXEC | O_NOCTTY;
    const char* path = "/dev/null";
    if (stdio.kind == Stdio::Kind::Null)
      flags |= O_RDWR;
    else if (is_input)
      flags |= O_RDONLY, path = stdio.path.c_str();
    else
      flags |= O_WRONLY | O_CREAT | (stdio.append ? O_APPEND : O_TRUNC), path = stdio.path.c_str();
    int fd = ::open(path, flags, 0644);
    if (fd < 0)
      return std::unexpected(errno);
    auto moved = above_standard(fd);
    if (!moved)
      return std::unexpected(moved.error());
    ends.child = std::move(*moved);
    return ends;
  }
  case Stdio::Kind::Pipe: {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
      return std::unexpected(errno);
    UniqueFd read_end(fds[0]), write_end(fds[1]);
    auto read_moved = above_standard(read_end.release());
    if (!read_moved)
      return std::unexpected(read_moved.error());
    auto write_moved = above_standard(write_end.release());
    if (!write_moved)
      return std::unexpected(write_moved.error());
    ends.child = std::move(is_input ? *read_moved : *write_moved);
    ends.parent = std::move(is_input ? *write_moved : *read_moved);
    return ends;
  }
  }
  return ends;
}

std::map<std::string, std::string> own_environment() {
  std::map<std::string, std::string> env;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    std::size_t eq = text.find('=');
    if (eq == std::string_view::npos || eq == 0)
      continue;
    env.emplace(std::string(text.substr(0, eq)), std::string(text.substr(eq + 1)));
  }
  return env;
}

// The file to execute for options.program: a path as it is; a bare name searched along the
// child's PATH, then this process's.
std::expected<std::filesystem::path, int>
resolve_program(const SpawnOptions& options, const std::map<std::string, std::string>& env) {
  const std::string& text = options.program.native();
  if (text.empty())
    return std::unexpected(ENOENT);
  if (text.find('/') != std::string::npos)
    return options.program;
  std::vector<std::string_view> lists;
  if (auto it = env.find("PATH"); it != env.end())
    lists.push_back(it->second);
  const char* own = std::getenv("PATH");
  lists.push_back(own != nullptr ? std::string_view(own)
                                 : std::string_view("/usr/local/bin:/usr/bin:/bin"));
  int failure = ENOENT;
  for (const auto& candidate : path_search_candidates(text, lists, ':')) {
    // Relative PATH entries are taken against the child's folder, as the child would.
    std::filesystem::path probe = candidate.is_relative() && !options.working_dir.empty()
                                      ? options.working_dir / candidate
                                      : candidate;
    struct stat info {};
    if (::stat(probe.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
      continue;
    if (::access(probe.c_str(), X_OK) == 0)
      return probe;
    failure = EACCES;
  }
  return std::unexpected(failure);
}

// Why the child's folder cannot be its current folder, if it cannot: the start fails then
// with the same error number as a missing program, so the folder is looked at on its own.
std::optional<int> working_dir_fault(const std::filesystem::path& folder) {
  if (folder.empty())
    return std::nullopt;
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0)
    return errno;
  if (!S_ISDIR(info.st_mode))
    return ENOTDIR;
  if (::access(folder.c_str(), X_OK) != 0)
    return errno;
  return std::nullopt;
}

SpawnError working_dir_error(int os_error, const std::filesystem::path& folder) {
  SpawnError error;
  error.kind = SpawnError::Kind::WorkingFolder;
  error.os_error = os_error;
  error.working_dir = folder;
  return error;
}

// Owns a spawn attribute or file-action object for the length of one start.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
};

ExitStatus status_from(const siginfo_t& info) {
  if (info.si_code == CLD_EXITED)
    return {info.si_status};
  return {-info.si_status};
}

} // namespace

std::string SpawnError::message() const {
  if (kind == Kind::WorkingFolder)
    return "cannot enter the working folder " + working_dir.string() + ": " +
           os_error_text(os_error);
  return os_error_text(os_error);
}

struct Child::State {
  pid_t pid = -1;
  UniqueFd pidfd;
  UniqueFd in, out, err;
  std::mutex mutex;
  std::optional<ExitStatus> status; // set once the child is reaped

  // Reaps the child if it has ended. Callers hold the mutex.
  std::expected<std::optional<ExitStatus>, std::error_code> reap_if_ended() {
    if (status)
      return status;
    siginfo_t info{};
    int rc = pidfd ? ::waitid(P_PIDFD, pidfd.get(), &info, WEXITED | WNOHANG)
                   : ::waitid(P_PID, pid, &info, WEXITED | WNOHANG);
    if (rc != 0)
      return std::unexpected(last_error());
    if (info.si_pid == 0)
      return std::optional<ExitStatus>{};
    status = status_from(info);
    return status;
  }

  // Blocks until the child has ended or the time is up (-1: no limit), without the mutex,
  // so that kill() stays possible meanwhile.
  std::expected<bool, std::error_code> wait_ended(int timeout_ms) {
    if (!pidfd) {
      // Kernels without pidfds give nothing to poll: nap briefly and let the caller look.
      int nap_ms = timeout_ms < 0 ? 20 : std::min(timeout_ms, 20);
      std::this_thread::sleep_for(std::chrono::milliseconds(nap_ms));
      return false;
    }
    pollfd entry{pidfd.get(), POLLIN, 0};
    for (;;) {
      int rc = ::poll(&entry, 1, timeout_ms);
      if (rc > 0)
        return true;
      if (rc == 0)
        return false;
      if (errno != EINTR)
        return std::unexpected(last_error());
    }
  }
};

Child::Child(std::unique_ptr<State> state) : state_(std::move(state)) {}
Child::Child(Child&&) noexcept = default;
Child& Child::operator=(Child&&) noexcept = default;

Child::~Child() {
  if (!state_)
    return;
  state_->in.reset();
  state_->out.reset();
  state_->err.reset();
  {
    std::lock_guard lock(state_->mutex);
    auto ended = state_->reap_if_ended();
    if (!ended || *ended)
      return;
  }
  // Still running: a small thread waits for its end so that no zombie is left behind.
  try {
    std::thread([state = std::shared_ptr<State>(std::move(state_))] {
      set_current_thread_name("bf-reap");
      for (;;) {
        if (!state->wait_ended(-1))
          return; // cannot watch it: left to be reaped when this process ends
        std::lock_guard lock(state->mutex);
        auto reaped = state->reap_if_ended();
        if (!reaped || *reaped)
          return;
      }
    }).detach();
  } catch (const std::system_error&) {
    // Out of threads: the child is left to be reaped when this process ends.
  }
}

int Child::pid() const {
  return state_->pid;
}

UniqueFd Child::take_stdout() {
  return std::move(state_->out);
}
UniqueFd Child::take_stderr() {
  return std::move(state_->err);
}

std::expected<ExitStatus, std::error_code> Child::wait() {
  for (;;) {
    auto ended = wait_for(std::chrono::milliseconds(-1));
    if (!ended)
      return std::unexpected(ended.error());
    if (*ended)
      return **ended;
  }
}

std::expected<std::optional<ExitStatus>, std::error_code> Child::try_wait() {
  std::lock_guard lock(state_->mutex);
  return state_->reap_if_ended();
}

std::expected<std::optional<ExitStatus>, std::error_code>
Child::wait_for(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    {
      std::lock_guard lock(state_->mutex);
      auto ended = state_->reap_if_ended();
      if (!ended || *ended)
        return ended;
    }
    int wait_ms = -1;
    if (timeout.count() >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0)
        return std::optional<ExitStatus>{};
      wait_ms = static_cast<int>(std::min<long long>(left.count(), INT_MAX));
    }
    auto polled = state_->wait_ended(wait_ms);
    if (!polled)
      return std::unexpected(polled.error());
  }
}

std::expected<void, std::error_code> Child::kill() {
  std::lock_guard lock(state_->mutex);
  if (state_->status)
    return {};
  int rc = state_->pidfd ? pidfd_send_signal(state_->pidfd.get(), SIGKILL)
                         : ::kill(state_->pid, SIGKILL);
  if (rc != 0 && errno != ESRCH)
    return std::unexpected(last_error());
  return {};
}

std::expected<Child, SpawnError> spawn(const SpawnOptions& options) {
  std::map<std::string, std::string> env = options.env ? *options.env : own_environment();
  for (const auto& [name, value] : options.extra_env)
    env[name] = value;

  if (auto fault = working_dir_fault(options.working_dir))
    return std::unexpected(working_dir_error(*fault, options.working_dir));
  auto program = resolve_program(options, env);
  if (!program)
    return std::unexpected(spawn_error(program.error()));

  auto in = open_stream(options.in, true);
  if (!in)
    return std::unexpected(spawn_error(in.error()));
  auto out = open_stream(options.out, false);
  if (!out)
    return std::unexpected(spawn_error(out.error()));
  auto err = open_stream(options.err, false);
  if (!err)
    return std::unexpected(spawn_error(err.error()));

  SpawnSetup setup;
  if (in->child)
    posix_spawn_file_actions_adddup2(&setup.actions, in->child.get(), STDIN_FILENO);
  if (out->child)
    posix_spawn_file_actions_adddup2(&setup.actions, out->child.get(), STDOUT_FILENO);
  if (err->child)
    posix_spawn_file_actions_adddup2(&setup.actions, err->child.get(), STDERR_FILENO);
  // Close-on-exec guards our own descriptors; this also covers any a library opened without it.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
  if (!options.working_dir.empty())
    posix_spawn_file_actions_addchdir_np(&setup.actions, options.working_dir.c_str());

  // The child starts with no blocked signals and default dispositions: a SIGPIPE this process
  // ignores must still end a child writing into a closed pipe.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setsigdefault(&setup.attributes, &all);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (options.new_session) {
    flags |= POSIX_SPAWN_SETSID;
  } else if (options.own_process_group) {
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&setup.attributes, 0);
  }
  posix_spawnattr_setflags(&setup.attributes, flags);

  std::vector<std::string> arg_texts;
  arg_texts.reserve(options.args.size() + 1);
  arg_texts.push_back(options.program.native());
  arg_texts.insert(arg_texts.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (auto& arg : arg_texts)
    argv.push_back(arg.data());
  argv.push_back(nullptr);

  std::vector<std::string> env_texts;
  env_texts.reserve(env.size());
  for (const auto& [name, value] : env)
    env_texts.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& entry : env_texts)
    envp.push_back(entry.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, program->c_str(), &setup.actions, &setup.attributes, argv.data(),
                         envp.data());
  if (rc != 0) {
    // The folder may have gone between the look above and the start.
    if (auto fault = working_dir_fault(options.working_dir))
      return std::unexpected(working_dir_error(*fault, options.working_dir));
    return std::unexpected(spawn_error(rc));
  }

  auto state = std::make_unique<Child::State>();
  state->pid = pid;
  // The child is ours and unreaped, so its id cannot have been reused yet.
  state->pidfd.reset(pidfd_open(pid));
  state->in = std::move(in->parent);
  state->out = std::move(out->parent);
  state->err = std::move(err->parent);
  return Child(std::move(state));
}

bool is_alive(int pid) {
  if (pid <= 0)
    return false;
  std::ifstream stat_file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!stat_file || !std::getline(stat_file, line))
    return ::kill(pid, 0) == 0 || errno == EPERM;
  // "pid (name) S ...": the name may hold parentheses, so the state follows the last one.
  std::size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size())
    return true;
  char state = line[close + 2];
  return state != 'Z' && state != 'X';
}

bool wait_for_process_end(int pid, std::chrono::milliseconds timeout) {
  if (!is_alive(pid))
    return true;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // A pidfd turns readable once its process has ended, whoever its parent is.
  const UniqueFd pidfd(pidfd_open(pid));
  if (!pidfd && errno == ESRCH)
    return true;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left <= std::chrono::milliseconds::zero())
      return !is_alive(pid);
    if (!pidfd) {
      // Kernels without pidfds give nothing to poll: look again shortly.
      std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(10)));
      if (!is_alive(pid))
        return true;
      continue;
    }
    pollfd entry{pidfd.get(), POLLIN, 0};
    const int rc = ::poll(&entry, 1, static_cast<int>(left.count()));
    if (rc > 0)
      return true;
    if (rc < 0 && errno != EINTR)
      return !is_alive(pid);
  }
}

std::optional<std::filesystem::path> executable_path(int pid) {
  if (pid <= 0)
    return std::nullopt;
  std::error_code error;
  auto target = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
  if (error)
    return std::nullopt;
  return target;
}

std::expected<void, std::error_code> Child::kill_group() {
  std::lock_guard lock(state_->mutex);
  if (::kill(-state_->pid, SIGKILL) != 0 && errno != ESRCH)
    return std::unexpected(last_error());
  return {};
}

std::expected<void, std::error_code> kill_process(int pid) {
  if (pid <= 0)
    return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  if (::kill(pid, SIGKILL) != 0)
    return std::unexpected(last_error());
  return {};
}

} // namespace platform
