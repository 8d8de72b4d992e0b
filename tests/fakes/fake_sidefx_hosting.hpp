// SideFX package hosting's remote-procedure-call endpoint on a loopback port: "/api/" takes the
// multipart calls, logs each one (method, arguments, file part, headers), keeps the bytes of
// each upload by the MD5 its start named, and answers a start with the partial upload it holds,
// so that a broken upload can be resumed. Answers can be scripted per method, and a chunk call
// can be made to lose its connection.
#pragma once

#include "base/crypto/sha256.hpp"
#include "fakes/http_server.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace fakes {

struct RpcCall {
  std::string method;
  nlohmann::json args;
  nlohmann::json kwargs;
  // The raw "json" field as sent.
  std::string payload;
  std::optional<std::string> data;
  std::string data_filename;
  std::string data_content_type;
  std::size_t part_count = 0;
  std::string authorization;
  std::string referer;
};

class FakeSidefxHosting {
public:
  FakeSidefxHosting() {
    server_.route("/api/", [this](const LoggedRequest& request) { return answer(request); });
  }

  std::string origin() const { return server_.origin(); }

  // Every call of `method` from now on is answered so.
  void script(const std::string& method, ScriptedAnswer answer) {
    std::lock_guard lock(mutex_);
    scripted_[method] = std::move(answer);
  }
  // The `n`th chunk call from now on (1 for the next) loses its connection after the answer's
  // head, and its bytes are not kept.
  void drop_chunk_call(int n) {
    std::lock_guard lock(mutex_);
    drop_in_ = n;
  }

  std::vector<RpcCall> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<RpcCall> calls_of(const std::string& method) const {
    std::vector<RpcCall> out;
    for (auto& call : calls())
      if (call.method == method)
        out.push_back(call);
    return out;
  }
  // The bytes held for the upload whose archive has this MD5.
  std::string held(const std::string& md5) const {
    std::lock_guard lock(mutex_);
    const auto found = held_.find(md5);
    return found == held_.end() ? std::string() : found->second;
  }

private:
  static std::string md5_hex(const std::string& bytes) {
    return base::crypto::to_hex(base::crypto::md5(bytes));
  }

  ScriptedAnswer answer(const LoggedRequest& request) {
    RpcCall call;
    call.part_count = request.parts.size();
    call.authorization = request.header("authorization");
    call.referer = request.header("referer");
    for (const auto& part : request.parts) {
      if (part.name == "json") {
        call.payload = part.content;
      } else if (part.name == "data") {
        call.data = part.content;
        call.data_filename = part.filename;
        call.data_content_type = part.content_type;
      }
    }
    const auto parsed = nlohmann::json::parse(call.payload, nullptr, false);
    if (!parsed.is_array() || parsed.size() != 3)
      return ScriptedAnswer{400, R"({"error":"bad call"})"};
    call.method = parsed[0].get<std::string>();
    call.args = parsed[1];
    call.kwargs = parsed[2];

    std::lock_guard lock(mutex_);
    calls_.push_back(call);
    if (const auto found = scripted_.find(call.method); found != scripted_.end())
      return found->second;
    if (call.method == "hpack.start_upload") {
      const std::string md5 = call.args.at(3).get<std::string>();
      const std::string token = "tok-" + std::to_string(calls_.size());
      tokens_[token] = md5;
      nlohmann::json start{{"token", token}};
      const std::string& bytes = held_[md5];
      if (!bytes.empty()) {
        start["partial_upload_size"] = bytes.size();
        start["partial_upload_md5_checksum"] = md5_hex(bytes);
      }
      return ScriptedAnswer{200, start.dump()};
    }
    if (call.method == "hpack.upload_chunk") {
      if (drop_in_ > 0 && --drop_in_ == 0)
        return ScriptedAnswer{200, R"({"received":true})", "application/json", {}, {}, false, {},
                              0};
      std::string& bytes = held_[tokens_[call.args.at(0).get<std::string>()]];
      const std::uint64_t offset = call.args.at(1).get<std::uint64_t>();
      if (offset != bytes.size())
        return ScriptedAnswer{400, R"({"error":"offset"})"};
      bytes += call.data.value_or("");
      return ScriptedAnswer{200, "", "application/octet-stream"};
    }
    return ScriptedAnswer{200, R"({"ok":true})"};
  }

  mutable std::mutex mutex_;
  std::vector<RpcCall> calls_;
  std::map<std::string, ScriptedAnswer> scripted_;
  std::map<std::string, std::string> tokens_;
  std::map<std::string, std::string> held_;
  int drop_in_ = 0;
  // Last, so that it stops, and its handlers with it, before what they read is destroyed.
  HttpServer server_;
};

} // namespace fakes
