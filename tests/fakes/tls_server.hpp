// An HTTPS server with a self-signed certificate that no one trusts: the real `openssl
// s_server`, on a loopback port, with a key and certificate made by `openssl req` in a folder
// of the test's own. For checking that clients verify the certificates of their peers.
#pragma once

#include "fakes/run_program.hpp"
#include "platform/fs/file.hpp"
#include "platform/process/process.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace fakes {

class UntrustedTlsServer {
public:
  explicit UntrustedTlsServer(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const auto key = folder / "key.pem";
    const auto cert = folder / "cert.pem";
    auto made =
        run_to_end({.program = "openssl",
                    .args = {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                             "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key.string(),
                             "-out", cert.string(), "-days", "1", "-subj", "/CN=127.0.0.1"}});
    if (!made)
      return;
    platform::SpawnOptions options{.program = "openssl",
                                   .args = {"s_server", "-accept", "127.0.0.1:0", "-cert",
                                            cert.string(), "-key", key.string(), "-www"},
                                   .in = platform::Stdio::null(),
                                   .out = platform::Stdio::pipe(),
                                   .err = platform::Stdio::null()};
    auto child = platform::spawn(options);
    if (!child)
      return;
    child_.emplace(std::move(*child));
    port_ = read_port(child_->take_stdout());
  }
  ~UntrustedTlsServer() {
    if (child_) {
      (void)child_->kill();
      (void)child_->wait();
    }
  }
  UntrustedTlsServer(const UntrustedTlsServer&) = delete;
  UntrustedTlsServer& operator=(const UntrustedTlsServer&) = delete;

  // 0 when the server could not be started.
  int port() const { return port_; }
  std::string url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
  }

private:
  // The server names its port in the line "ACCEPT 127.0.0.1:PORT".
  static int read_port(platform::UniqueFd out) {
    std::string line;
    char c = 0;
    for (;;) {
      auto n = platform::fs::read_some(out.get(), &c, 1);
      if (!n || *n == 0)
        return 0;
      if (c != '\n') {
        line += c;
        continue;
      }
      if (line.starts_with("ACCEPT ")) {
        const auto colon = line.rfind(':');
        return colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
      }
      line.clear();
    }
  }

  std::optional<platform::Child> child_;
  int port_ = 0;
};

} // namespace fakes
