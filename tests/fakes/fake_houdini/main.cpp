// The stand-in for Houdini with its bridge: copied (not linked) into a fake install's
// `bin/houdini`, so that the process list shows that path as its executable. It checks in over
// the session socket as the bridge does, serves the bridge's `/rpc` on loopback (running
// "exec.python" through python3), writes a report of how it was started, and ends as told.
//
// Told through its environment:
//   FAKE_HOUDINI_DIR           folder for report-<pid>.json and rpc-<pid>.log (one request a line)
//   FAKE_HOUDINI_SESSION       auto (register with BF_SESSION_ID, else connect) | register |
//                              connect | none
//   FAKE_HOUDINI_BRIDGE        ok | 401 | 500 | nonjson | hang | off (no server, no port)
//   FAKE_HOUDINI_HEARTBEAT_MS  heartbeat period; 0 for none (default 1000)
//   FAKE_HOUDINI_EXIT          code:N | segfault | never (ignores SIGTERM, SIGINT and SIGHUP);
//                              unset: runs until a signal or "fake.exit"
//   FAKE_HOUDINI_EXIT_AFTER_MS when to end for code:N and segfault (default 0, after check-in)
//   FAKE_HOUDINI_PROJECT       the projectId of "sessions.connect"
//   FAKE_HOUDINI_HIP           the scene reported (else the first argument ending in .hip*)
// The bridge answers "fake.exit" {"code": N} or {"segfault": true} by ending so.
// When the program it checked in with goes away and another takes the socket (a restart), a
// refused heartbeat makes it check in again with "sessions.connect", as the bridge does, so that
// the new program follows it with a token of its own.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// A crash that a test deals out from outside (a SIGSEGV sent by the Python it runs) ends the
// process by that signal, as it ends Houdini: in a sanitizer build, ASan would otherwise take
// the signal for a fault of its own, report it and abort instead.
extern "C" const char* __asan_default_options() {
  return "handle_segv=0";
}

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

std::string env(const char* name, std::string fallback = "") {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : fallback;
}

// The session credentials in use: from the environment, or from "sessions.connect".
struct Credentials {
  std::mutex mutex;
  std::string session_id;
  std::string token;
};
Credentials credentials;

std::mutex end_mutex;
std::condition_variable end_signal;
std::optional<int> end_code;
bool end_by_segfault = false;

void end_with(std::optional<int> code, bool segfault) {
  std::lock_guard lock(end_mutex);
  end_code = code;
  end_by_segfault = segfault;
  end_signal.notify_all();
}

// One request line to the session socket, the answer line back.
std::optional<Json> pipe_call(const std::string& method, Json params) {
  const std::string endpoint = env("BF_SESSION_ENDPOINT");
  if (endpoint.empty())
    return std::nullopt;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path longer than an address holds is reached through its folder's descriptor.
  std::string path = endpoint;
  int folder = -1;
  if (path.size() >= sizeof(address.sun_path)) {
    folder = ::open(fs::path(endpoint).parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    path = "/proc/self/fd/" + std::to_string(folder) + "/" + fs::path(endpoint).filename().string();
  }
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  const int connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  if (folder >= 0)
    ::close(folder);
  if (connected != 0) {
    ::close(fd);
    return std::nullopt;
  }
  const std::string line =
      Json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", method}, {"params", std::move(params)}}
          .dump() +
      "\n";
  (void)!::write(fd, line.data(), line.size());
  std::string answer;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    answer.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  Json parsed = Json::parse(answer, nullptr, false);
  if (parsed.is_discarded())
    return std::nullopt;
  return parsed;
}

std::string hip_file(int argc, char** argv) {
  if (auto hip = env("FAKE_HOUDINI_HIP"); !hip.empty())
    return hip;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.find(".hip") != std::string::npos)
      return arg;
  }
  return {};
}

void write_report(int argc, char** argv) {
  const std::string folder = env("FAKE_HOUDINI_DIR");
  if (folder.empty())
    return;
  Json report{{"pid", ::getpid()}, {"argv", Json::array()}, {"env", Json::object()}};
  for (int i = 0; i < argc; ++i)
    report["argv"].push_back(argv[i]);
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const auto eq = text.find('=');
    const std::string name = text.substr(0, eq);
    if (name.rfind("BF_", 0) == 0 || name.rfind("HOUDINI_", 0) == 0)
      report["env"][name] = text.substr(eq + 1);
  }
  std::error_code error;
  report["exe"] = fs::read_symlink("/proc/self/exe", error).string();
  report["cwd"] = fs::current_path(error).string();
  const fs::path target = fs::path(folder) / ("report-" + std::to_string(::getpid()) + ".json");
  const fs::path temp = target.string() + ".tmp";
  std::ofstream(temp) << report.dump(2);
  fs::rename(temp, target, error);
}

void log_rpc(const std::string& body) {
  const std::string folder = env("FAKE_HOUDINI_DIR");
  if (folder.empty())
    return;
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::ofstream(fs::path(folder) / ("rpc-" + std::to_string(::getpid()) + ".log"), std::ios::app)
      << Json::parse(body, nullptr, false).dump() << "\n";
}

// Python run as the bridge runs it: output captured, the trailing expression's value kept, an
// exception returned with its traceback. A small `hou` stands in for Houdini's module. One
// python3 serves every call, a request line in and an answer line out: starting the
// interpreter is the slow part.
constexpr const char* kPythonRunner = R"PY(
import ast, contextlib, io, json, sys, traceback, types
hou = types.ModuleType("hou")
class _Hda:
    def reloadFile(self, path):
        return None
hou.hda = _Hda()
sys.modules["hou"] = hou
def run(code):
    out, err = io.StringIO(), io.StringIO()
    answer = {}
    scope = {"__name__": "__main__", "hou": hou}
    try:
        tree = ast.parse(code, "<bridge>", "exec")
        last = None
        if tree.body and isinstance(tree.body[-1], ast.Expr):
            last = ast.Expression(tree.body.pop().value)
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
            exec(compile(tree, "<bridge>", "exec"), scope)
            if last is not None:
                value = eval(compile(last, "<bridge>", "eval"), scope)
                if value is not None:
                    try:
                        json.dumps(value)
                        answer["result"] = value
                    except (TypeError, ValueError):
                        answer["result"] = repr(value)
    except BaseException as error:
        answer["error"] = "%s: %s" % (type(error).__name__, error)
        answer["traceback"] = traceback.format_exc()
    answer["stdout"] = out.getvalue()
    answer["stderr"] = err.getvalue()
    return answer
for line in sys.stdin:
    sys.stdout.write(json.dumps(run(json.loads(line)["code"])) + "\n")
    sys.stdout.flush()
)PY";

// The python3 that runs the bridge's code, started once.
class PythonWorker {
public:
  Json run(const std::string& code) {
    std::lock_guard lock(mutex_);
    if (!start())
      return Json{{"stdout", ""}, {"stderr", ""}, {"error", "python3 could not start"}};
    const std::string line = Json{{"code", code}}.dump() + "\n";
    if (::write(to_child_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
      return Json{{"stdout", ""}, {"stderr", ""}, {"error", "python3 went away"}};
    std::string answer;
    char c = 0;
    while (::read(from_child_, &c, 1) == 1 && c != '\n')
      answer += c;
    Json parsed = Json::parse(answer, nullptr, false);
    if (parsed.is_discarded())
      return Json{{"stdout", ""}, {"stderr", ""}, {"error", "python3 did not answer"}};
    return parsed;
  }

  void warm_up() {
    std::lock_guard lock(mutex_);
    start();
  }

private:
  bool start() {
    if (pid_ > 0)
      return true;
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
      return false;
    const pid_t pid = ::fork();
    if (pid < 0)
      return false;
    if (pid == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::execlp("python3", "python3", "-c", kPythonRunner, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    to_child_ = in[1];
    from_child_ = out[0];
    pid_ = pid;
    return true;
  }

  std::mutex mutex_;
  pid_t pid_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;
};
PythonWorker python;

Json exec_python(const std::string& code) {
  return python.run(code);
}

void answer_json(httplib::Response& response, int status, const Json& body) {
  response.status = status;
  response.set_content(body.dump(), "application/json");
}

void serve_rpc(const httplib::Request& request, httplib::Response& response,
               const std::string& mode) {
  log_rpc(request.body);
  if (mode == "401")
    return answer_json(response, 401, Json{{"error", "unauthorized"}});
  if (mode == "500")
    return answer_json(response, 500, Json{{"error", "bridge exploded"}});
  if (mode == "nonjson") {
    response.status = 200;
    response.set_content("<html>not json</html>", "text/html");
    return;
  }
  if (mode == "hang") {
    std::unique_lock lock(end_mutex);
    end_signal.wait(lock, [] { return end_code.has_value() || end_by_segfault; });
    return;
  }
  {
    std::lock_guard lock(credentials.mutex);
    if (request.get_header_value("X-BF-Session-Token") != credentials.token)
      return answer_json(response, 401, Json{{"error", "token mismatch"}});
  }
  const Json call = Json::parse(request.body, nullptr, false);
  if (!call.is_object() || !call.contains("method"))
    return answer_json(response, 400, Json{{"error", "bad request"}});
  const std::string method = call.value("method", "");
  const Json params = call.value("params", Json());
  Json reply{{"jsonrpc", "2.0"}, {"id", call.value("id", Json())}};
  if (method == "exec.python" && params.is_object() && params.contains("code")) {
    reply["result"] = exec_python(params["code"].get<std::string>());
  } else if (method == "admin.ping") {
    reply["result"] = Json{{"ok", true}, {"pid", ::getpid()}};
  } else if (method == "fake.exit") {
    reply["result"] = Json{{"ok", true}};
    const bool segfault = params.is_object() && params.value("segfault", false);
    const int code = params.is_object() ? params.value("code", 0) : 0;
    std::thread([code, segfault] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      end_with(code, segfault);
    }).detach();
  } else {
    reply["error"] = Json{{"code", -32601}, {"message", "Method not found: " + method}};
  }
  answer_json(response, 200, reply);
}

// The start time the program answering the socket reports, which tells one run of it from the
// next; none when no program answers.
std::optional<std::string> program_started_at() {
  auto answer = pipe_call("admin.ping", Json::object());
  if (!answer || !answer->contains("result") || !(*answer)["result"].is_object())
    return std::nullopt;
  const Json& started = (*answer)["result"]["startedAt"];
  if (!started.is_string())
    return std::nullopt;
  return started.get<std::string>();
}

// Checks in; true when the session knows this process now.
bool check_in(const std::string& session_mode, std::optional<int> port, const std::string& hip) {
  Json params = Json::object();
  params["pid"] = ::getpid();
  if (port)
    params["port"] = *port;
  if (!hip.empty())
    params["hipFile"] = hip;
  const bool connect =
      session_mode == "connect" || (session_mode == "auto" && env("BF_SESSION_ID").empty());
  if (connect) {
    if (auto project = env("FAKE_HOUDINI_PROJECT"); !project.empty())
      params["projectId"] = project;
    auto answer = pipe_call("sessions.connect", params);
    if (!answer || !answer->contains("result"))
      return false;
    std::lock_guard lock(credentials.mutex);
    credentials.session_id = (*answer)["result"]["sessionId"];
    credentials.token = (*answer)["result"]["token"];
    return true;
  }
  params["sessionId"] = credentials.session_id;
  params["token"] = credentials.token;
  auto answer = pipe_call("sessions.register", params);
  return answer && answer->contains("result");
}

} // namespace

int main(int argc, char** argv) {
  std::cout << "fake houdini started pid=" << ::getpid() << std::endl;
  write_report(argc, argv);
  const std::string exit_mode = env("FAKE_HOUDINI_EXIT");
  if (exit_mode == "never") {
    std::signal(SIGTERM, SIG_IGN);
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGHUP, SIG_IGN);
  }
  {
    std::lock_guard lock(credentials.mutex);
    credentials.session_id = env("BF_SESSION_ID");
    credentials.token = env("BF_SESSION_TOKEN");
  }

  const std::string bridge_mode = env("FAKE_HOUDINI_BRIDGE", "ok");
  httplib::Server server;
  std::optional<int> port;
  std::thread server_thread;
  if (bridge_mode != "off") {
    server.Post("/rpc",
                [bridge_mode](const httplib::Request& request, httplib::Response& response) {
                  serve_rpc(request, response, bridge_mode);
                });
    const int bound = server.bind_to_any_port("127.0.0.1");
    if (bound > 0) {
      port = bound;
      server_thread = std::thread([&server] { server.listen_after_bind(); });
    }
  }

  if (port)
    std::thread([] { python.warm_up(); }).detach();
  const std::string session_mode = env("FAKE_HOUDINI_SESSION", "auto");
  const std::string hip = hip_file(argc, argv);
  // The run of the program this process checked in with, asked first so that the answer is
  // that run's; only a process that checked in reconnects, and only to another run.
  std::optional<std::string> checked_in_with;
  if (session_mode != "none") {
    checked_in_with = program_started_at();
    if (!check_in(session_mode, port, hip))
      checked_in_with.reset();
  }

  const auto after = std::chrono::milliseconds(std::stol(env("FAKE_HOUDINI_EXIT_AFTER_MS", "0")));
  if (exit_mode.rfind("code:", 0) == 0) {
    const int code = std::stoi(exit_mode.substr(5));
    std::thread([after, code] {
      std::this_thread::sleep_for(after);
      end_with(code, false);
    }).detach();
  } else if (exit_mode == "segfault") {
    std::thread([after] {
      std::this_thread::sleep_for(after);
      end_with(std::nullopt, true);
    }).detach();
  }

  const auto heartbeat =
      std::chrono::milliseconds(std::stol(env("FAKE_HOUDINI_HEARTBEAT_MS", "1000")));
  std::unique_lock lock(end_mutex);
  while (!end_code && !end_by_segfault) {
    if (heartbeat.count() > 0 && session_mode != "none") {
      if (end_signal.wait_for(lock, heartbeat, [] { return end_code || end_by_segfault; }))
        break;
      lock.unlock();
      Json params;
      {
        std::lock_guard guard(credentials.mutex);
        params = Json{{"sessionId", credentials.session_id}, {"token", credentials.token}};
      }
      const auto answer = pipe_call("sessions.heartbeat", params);
      if (answer && answer->contains("error") && checked_in_with) {
        const auto started = program_started_at();
        if (started && *started != *checked_in_with && check_in("connect", port, hip)) {
          checked_in_with = started;
          std::cout << "fake houdini checked in again with the program started at " << *started
                    << std::endl;
        }
      }
      lock.lock();
    } else {
      end_signal.wait(lock);
    }
  }
  if (end_by_segfault) {
    std::signal(SIGSEGV, SIG_DFL);
    std::raise(SIGSEGV);
  }
  std::cout.flush();
  // The server thread may be waiting in a hung answer: leave without unwinding it.
  std::_Exit(end_code.value_or(0));
}
