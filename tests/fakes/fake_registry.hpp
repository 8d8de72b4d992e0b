// A package registry's HTTP API on a loopback port, below a base path of the test's choice:
// the test scripts the answers to search, versions and builds (paths written as the client
// must encode them) and reads back every request with its headers.
#pragma once

#include "fakes/http_server.hpp"

#include <string>
#include <vector>

namespace fakes {

class FakeRegistry {
public:
  explicit FakeRegistry(std::string base_path = "") : base_path_(std::move(base_path)) {}

  // The URL a registry source names: origin and base path.
  std::string base_url() const { return server_.origin() + base_path_; }
  std::string origin() const { return server_.origin(); }

  // GET {base}/packages/{encoded name} answers {"versions": [entries]}.
  void versions(const std::string& encoded_name, const std::vector<std::string>& entries) {
    answer("/packages/" + encoded_name, 200, R"({"versions":[)" + join(entries) + "]}");
  }
  // GET {base}/packages/{encoded name}/{encoded version} answers {"builds": [entries]}.
  void builds(const std::string& encoded_name, const std::string& encoded_version,
              const std::vector<std::string>& entries) {
    answer("/packages/" + encoded_name + "/" + encoded_version, 200,
           R"({"builds":[)" + join(entries) + "]}");
  }
  // GET {base}/packages?q=... answers this body.
  void search(const std::string& body) { answer("/packages", 200, body); }
  // Any path below the base answers this status and body.
  void answer(const std::string& path, int status, std::string body,
              std::string content_type = "application/json") {
    server_.route(base_path_ + path, {status, std::move(body), std::move(content_type)});
  }
  void answer(const std::string& path, ScriptedAnswer scripted) {
    server_.route(base_path_ + path, std::move(scripted));
  }

  std::vector<LoggedRequest> requests() const { return server_.requests(); }
  void clear_requests() { server_.clear_requests(); }

  // An entry line of the index format.
  static std::string entry(const std::string& name, const std::string& version,
                           const std::string& extra = "") {
    return R"({"name":")" + name + R"(","vers":")" + version + R"(","dl":"https://dl.example/)" +
           name + "-" + version + ".zip\"" + (extra.empty() ? "" : "," + extra) + "}";
  }

private:
  static std::string join(const std::vector<std::string>& entries) {
    std::string out;
    for (const auto& entry : entries)
      out += (out.empty() ? "" : ",") + entry;
    return out;
  }

  HttpServer server_;
  std::string base_path_;
};

} // namespace fakes
