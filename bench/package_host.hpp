// What the package benchmarks share: incompressible package archives made with bsdtar, their
// SHA-256, and python3's threading HTTP server in a process of its own serving a folder, so
// both sides of a comparison meet the same server and none of its memory counts.
#pragma once

#include "zel/core/fetch/package_source.hpp"

#include "paired_runs.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench {

namespace fs = std::filesystem;

// The package set of the store and sync benchmarks: 50 packages of 200 incompressible files of
// 10,000 bytes (2 MB a package), and the paired runs of a cold install or sync beside the
// curl + bsdtar script.
inline constexpr int kPackages = 50;
inline constexpr int kFilesPerPackage = 200;
inline constexpr std::size_t kFileBytes = 10'000;
inline constexpr int kPackagePairs = 5;

inline std::string package_name(int i) {
  return fmt::format("pkg{:02}", i);
}

inline void write_random(const fs::path& file, std::size_t bytes, std::mt19937_64& random) {
  std::vector<std::uint64_t> words(bytes / 8 + 1);
  for (auto& word : words)
    word = random();
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(words.data()), static_cast<std::streamsize>(bytes));
}

// <dir>/<slug>.tar.gz holding <slug>/zel.toml and the files, made with bsdtar.
inline void make_archive(const fs::path& dir, const std::string& slug, std::size_t files,
                         std::size_t file_bytes, std::mt19937_64& random) {
  const fs::path source = dir / "src" / slug;
  for (std::size_t f = 0; f < files; ++f) {
    const fs::path file = source / fmt::format("d{}", f % 10) / fmt::format("f{}.bin", f);
    fs::create_directories(file.parent_path());
    write_random(file, file_bytes, random);
  }
  std::ofstream(source / "zel.toml") << fmt::format(
      "[package]\npath = \"bench/{}\"\nname = \"{}\"\nversion = \"1.0.0\"\n", slug, slug);
  run("bsdtar -czf " + quoted(dir / (slug + ".tar.gz")) + " -C " + quoted(dir / "src") + " " +
      slug);
  fs::remove_all(source);
}

inline std::string sha256_of(const fs::path& file) {
  auto digest = zel::core::sha256_file_hex(file);
  if (!digest) {
    fmt::print(stderr, "cannot hash {}: {}\n", file.string(), digest.error().message());
    std::exit(1);
  }
  return *digest;
}

// A fresh <data>/www/dl holding pkgNN.tar.gz for the package set; returns that folder, where
// the caller adds its own archives and then removes the sources' folder "src".
inline fs::path make_package_set(const fs::path& data) {
  fs::remove_all(data);
  const fs::path dl = data / "www" / "dl";
  fs::create_directories(dl);
  std::mt19937_64 random(42);
  for (int i = 0; i < kPackages; ++i)
    make_archive(dl, package_name(i), kFilesPerPackage, kFileBytes, random);
  return dl;
}

// The registry's answers for the first `count` packages, below <data>/www/registry:
// GET {base}/packages/bench/<slug>/1.0.0 names <origin>/dl/<slug>.tar.gz and its checksum.
inline void write_registry_answers(const fs::path& data, const std::string& origin, int count) {
  for (int i = 0; i < count; ++i) {
    const std::string slug = package_name(i);
    const fs::path answer = data / "www" / "registry" / "packages" / "bench" / slug / "1.0.0";
    fs::create_directories(answer.parent_path());
    std::ofstream(answer) << fmt::format(
        R"({{"builds":[{{"name":"bench/{}","vers":"1.0.0","dl":"{}/dl/{}.tar.gz","cksum":"sha256:{}"}}]}})",
        slug, origin, slug, sha256_of(data / "www" / "dl" / (slug + ".tar.gz")));
  }
}

// <data>/urls.txt: the archive URL of each of the first `count` packages, one a line, as
// store_install_curl.sh reads them.
inline fs::path write_url_list(const fs::path& data, const std::string& origin, int count) {
  const fs::path list = data / "urls.txt";
  std::ofstream out(list);
  for (int i = 0; i < count; ++i)
    out << fmt::format("{}/dl/{}.tar.gz\n", origin, package_name(i));
  return list;
}

inline pid_t server_pid = -1;

// python3's threading HTTP server on a free loopback port, serving `root`.
class FileServer {
public:
  explicit FileServer(const fs::path& root) {
    int out[2];
    if (::pipe(out) != 0)
      std::exit(1);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      // Its errors would hold the caller's output open after an early end of this program.
      if (int null = ::open("/dev/null", O_WRONLY); null >= 0)
        ::dup2(null, STDERR_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      const char* script = "import functools, http.server, sys\n"
                           "class Quiet(http.server.SimpleHTTPRequestHandler):\n"
                           "    def log_message(self, *args): pass\n"
                           "handler = functools.partial(Quiet, directory=sys.argv[1])\n"
                           "class Server(http.server.ThreadingHTTPServer):\n"
                           "    request_queue_size = 128\n"
                           "server = Server(('127.0.0.1', 0), handler)\n"
                           "print(server.server_address[1], flush=True)\n"
                           "server.serve_forever()\n";
      ::execlp("python3", "python3", "-c", script, root.c_str(), nullptr);
      std::_Exit(127);
    }
    ::close(out[1]);
    // Benchmark failures end the program through std::exit; the server ends with it.
    server_pid = pid_;
    std::atexit([] {
      if (server_pid > 0)
        ::kill(server_pid, SIGTERM);
    });
    port_ = read_port(out[0]);
    ::close(out[0]);
    if (port_ == 0 || !answers()) {
      fmt::print(stderr, "the file server did not start\n");
      std::exit(1);
    }
  }
  ~FileServer() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    // Its process id is free for another process now.
    server_pid = -1;
  }
  std::string origin() const { return fmt::format("http://127.0.0.1:{}", port_); }

private:
  // How long a start may take at most: python3 on a machine whose every core is busy can take
  // many seconds to import its modules, and the server is waited for by its own signs (its
  // port line, then its answer), never polled against a short clock.
  static constexpr int kStartSeconds = 300;

  // The port the server prints once it listens; 0 when it ends or says nothing in time.
  static int read_port(int fd) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStartSeconds);
    while (line.find('\n') == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd ready{fd, POLLIN, 0};
      if (left.count() <= 0)
        return 0;
      const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
      if (polled < 0 && errno == EINTR)
        continue;
      if (polled <= 0)
        return 0;
      char chunk[32];
      const ssize_t got = ::read(fd, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR)
        continue;
      if (got <= 0)
        return 0;
      line.append(chunk, static_cast<std::size_t>(got));
    }
    return std::atoi(line.c_str());
  }

  // Whether the server answers a request: it listens once it has printed its port, so the
  // connection is taken at once and the answer comes when its loop serves. The first request
  // a benchmark times then meets a server that serves, not one still starting.
  bool answers() const {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
      return false;
    const timeval bound{kStartSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port_));
    std::string answer;
    constexpr std::string_view request = "HEAD / HTTP/1.0\r\n\r\n";
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
      char chunk[512];
      for (ssize_t n = 0;
           (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0 || (n < 0 && errno == EINTR);)
        if (n > 0)
          answer.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return answer.starts_with("HTTP/");
  }

  pid_t pid_ = -1;
  int port_ = 0;
};

} // namespace bench
