// The cloud service's personal projects and project images on a FakeCloud: the user's project
// list (push by PUT, paged GET, DELETE by id), presigned image uploads to a "storage" route of
// the same server, and download addresses that serve what was stored. State lives in memory;
// the FakeCloud's request log records every call.
#pragma once

#include "fakes/fake_cloud.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cctype>
#include <functional>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace fakes {

class FakeProjectService {
public:
  struct StoredObject {
    std::string content_type;
    std::string bytes;
  };

  explicit FakeProjectService(FakeCloud& cloud) : cloud_(cloud) {
    cloud.answer_with("/v1/user/projects", [this](const LoggedRequest& r) { return projects(r); });
    cloud.answer_with("/v1/user/projects/banner-upload",
                      [this](const LoggedRequest& r) { return presign(r, "banners/"); });
    cloud.answer_with("/v1/user/projects/splash-upload",
                      [this](const LoggedRequest& r) { return presign(r, "splashes/"); });
    cloud.answer_with("/v1/user/projects/banner-download",
                      [this](const LoggedRequest& r) { return download_url(r); });
    cloud.answer_with("/v1/user/projects/splash-download",
                      [this](const LoggedRequest& r) { return download_url(r); });
    cloud.route_prefix("/v1/user/projects/",
                       [this](const LoggedRequest& r) { return delete_project(r); });
    cloud.route_prefix("/storage/", [this](const LoggedRequest& r) { return storage(r); });
  }
  // The cloud's handlers hold this object: they stop before it goes.
  ~FakeProjectService() { cloud_.stop(); }
  FakeProjectService(const FakeProjectService&) = delete;
  FakeProjectService& operator=(const FakeProjectService&) = delete;

  // A hook a test sets or clears while the cloud's threads may be calling it.
  class Hook {
  public:
    Hook& operator=(std::function<void()> call) {
      const std::lock_guard lock(mutex_);
      call_ = std::move(call);
      return *this;
    }
    // Runs outside the lock, so the hook may itself call the service.
    void operator()() const {
      std::function<void()> call;
      {
        const std::lock_guard lock(mutex_);
        call = call_;
      }
      if (call)
        call();
    }

  private:
    mutable std::mutex mutex_;
    std::function<void()> call_;
  };

  // The paging a service may get wrong. Tests switch these while the service answers, so the
  // cloud's threads read them atomically.
  std::atomic<bool> ignore_page = false;
  std::atomic<bool> omit_total_pages = false;
  // Status of every DELETE; 0 answers as a real service would.
  std::atomic<int> delete_status = 0;
  // Called while a push is answered, before the answer goes out.
  Hook during_push;
  // Called after the projects or the stored images changed, outside the service's lock.
  std::function<void()> changed;

  // The stored projects in list order.
  std::vector<nlohmann::json> stored() const {
    std::lock_guard lock(mutex_);
    return list_;
  }
  void add(nlohmann::json project) {
    std::lock_guard lock(mutex_);
    if (!project.contains("id"))
      project["id"] = "rp-" + std::to_string(++next_id_);
    // Ids handed out later stay clear of the ones restored.
    const std::string id = project["id"].is_string() ? project["id"].get<std::string>() : "";
    if (id.starts_with("rp-"))
      next_id_ = std::max(next_id_, std::atoi(id.c_str() + 3));
    list_.push_back(std::move(project));
  }
  void add_object(const std::string& key, StoredObject object) {
    std::lock_guard lock(mutex_);
    objects_[key] = std::move(object);
    next_object_ = std::max(next_object_, std::atoi(key.substr(key.find("u/") + 2).c_str()));
  }
  std::map<std::string, StoredObject> objects() const {
    std::lock_guard lock(mutex_);
    return objects_;
  }

private:
  ScriptedAnswer notify(ScriptedAnswer answer) {
    if (changed && answer.status < 300)
      changed();
    return answer;
  }

  static ScriptedAnswer json_answer(int status, const nlohmann::json& body) {
    return FakeCloud::json(status, body.dump());
  }
  static bool authorized(const LoggedRequest& r) {
    return r.header("authorization").starts_with("Bearer ");
  }
  static std::string query_value(const LoggedRequest& r, const std::string& key) {
    const auto q = r.target.find('?');
    if (q == std::string::npos)
      return {};
    std::string query = r.target.substr(q + 1);
    for (std::size_t start = 0; start <= query.size();) {
      const auto end = std::min(query.find('&', start), query.size());
      const std::string pair = query.substr(start, end - start);
      if (pair.starts_with(key + "="))
        return decode(pair.substr(key.size() + 1));
      start = end + 1;
    }
    return {};
  }
  // A key as a URL path: everything but unreserved characters and "/" escaped.
  static std::string encoded(const std::string& key) {
    std::string path;
    for (const char c : key) {
      const auto byte = static_cast<unsigned char>(c);
      if (std::isalnum(byte) || std::string_view("-._~/").find(c) != std::string_view::npos)
        path += c;
      else
        path += fmt::format("%{:02X}", byte);
    }
    return path;
  }
  static std::string decode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '%' && i + 2 < text.size()) {
        out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        out += text[i];
      }
    }
    return out;
  }

  ScriptedAnswer projects(const LoggedRequest& r) {
    if (!authorized(r))
      return json_answer(401, {{"error", {{"code", "UNAUTHORIZED"}}}});
    if (r.method == "PUT")
      return notify(push(r));
    const int page = ignore_page ? 1 : std::max(1, std::atoi(query_value(r, "page").c_str()));
    const int limit = std::max(1, std::atoi(query_value(r, "limit").c_str()));
    std::lock_guard lock(mutex_);
    nlohmann::json body{{"projects", nlohmann::json::array()}};
    for (std::size_t i = static_cast<std::size_t>((page - 1) * limit);
         i < list_.size() && i < static_cast<std::size_t>(page * limit); ++i)
      body["projects"].push_back(list_[i]);
    body["total"] = list_.size();
    body["page"] = page;
    body["limit"] = limit;
    if (!omit_total_pages)
      body["totalPages"] =
          (list_.size() + static_cast<std::size_t>(limit) - 1) / static_cast<std::size_t>(limit);
    return json_answer(200, body);
  }

  // The service recognises a pushed project by its name.
  ScriptedAnswer push(const LoggedRequest& r) {
    const auto request = nlohmann::json::parse(r.body, nullptr, false);
    if (!request.is_object() || !request.contains("projects"))
      return json_answer(400, {{"error", {{"code", "BAD_REQUEST"}}}});
    during_push();
    std::lock_guard lock(mutex_);
    nlohmann::json answered = nlohmann::json::array();
    for (const auto& pushed : request["projects"]) {
      auto it = std::find_if(list_.begin(), list_.end(),
                             [&](const nlohmann::json& p) { return p["name"] == pushed["name"]; });
      if (it == list_.end()) {
        list_.push_back({{"id", "rp-" + std::to_string(++next_id_)}});
        it = list_.end() - 1;
      }
      const std::string id = (*it)["id"];
      *it = pushed;
      (*it)["id"] = id;
      (*it)["updatedAt"] = "2025-03-01T10:00:00.000Z";
      (*it)["createdAt"] = "2025-03-01T09:00:00Z";
      answered.push_back(*it);
    }
    return json_answer(200, {{"projects", answered}, {"count", answered.size()}});
  }

  ScriptedAnswer delete_project(const LoggedRequest& r) {
    if (r.method != "DELETE")
      return {404, ""};
    return notify(delete_answer(r));
  }

  ScriptedAnswer delete_answer(const LoggedRequest& r) {
    if (delete_status != 0)
      return json_answer(delete_status, {{"error", {{"code", "FAILED"}}}});
    const std::string id = r.target.substr(std::string("/v1/user/projects/").size());
    std::lock_guard lock(mutex_);
    const auto it = std::find_if(list_.begin(), list_.end(),
                                 [&](const nlohmann::json& p) { return p["id"] == id; });
    if (it == list_.end())
      return json_answer(404, {{"error", {{"code", "NOT_FOUND"}}}});
    list_.erase(it);
    return {204, ""};
  }

  ScriptedAnswer presign(const LoggedRequest& r, const std::string& prefix) {
    if (!authorized(r))
      return json_answer(401, {{"error", {{"code", "UNAUTHORIZED"}}}});
    const auto request = nlohmann::json::parse(r.body, nullptr, false);
    std::lock_guard lock(mutex_);
    const std::string key = prefix + "u/" + std::to_string(++next_object_) + "-" +
                            request.value("fileName", std::string("image"));
    return json_answer(200, {{"upload",
                              {{"url", cloud_.origin() + "/storage/" + encoded(key)},
                               {"requiredHeaders", {{"x-upload-token", "tok-" + key}}}}},
                             {"publicUrl", "https://cdn.example/" + key}});
  }

  ScriptedAnswer download_url(const LoggedRequest& r) {
    if (!authorized(r))
      return json_answer(401, {{"error", {{"code", "UNAUTHORIZED"}}}});
    return json_answer(200,
                       {{"url", cloud_.origin() + "/storage/" + encoded(query_value(r, "key"))}});
  }

  ScriptedAnswer storage(const LoggedRequest& r) {
    if (r.method == "PUT")
      return notify(storage_answer(r));
    return storage_answer(r);
  }

  ScriptedAnswer storage_answer(const LoggedRequest& r) {
    const std::string key = decode(r.target.substr(std::string("/storage/").size()));
    std::lock_guard lock(mutex_);
    if (r.method == "PUT") {
      if (r.header("x-upload-token") != "tok-" + key)
        return {403, "bad upload token", "text/plain"};
      objects_[key] = StoredObject{r.header("content-type"), r.body};
      return {200, ""};
    }
    const auto it = objects_.find(key);
    if (it == objects_.end())
      return {404, "", "text/plain"};
    return {200, it->second.bytes, it->second.content_type};
  }

  FakeCloud& cloud_;
  mutable std::mutex mutex_;
  std::vector<nlohmann::json> list_;
  std::map<std::string, StoredObject> objects_;
  int next_id_ = 0;
  int next_object_ = 0;
};

} // namespace fakes
