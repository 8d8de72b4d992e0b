#include "fakes/http_server.hpp"

#include "fakes/free_port.hpp"

#include <httplib.h>

namespace fakes {

HttpServer::HttpServer(int port, Answering answering)
    : server_(std::make_unique<httplib::Server>()) {
  const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
    answer(request, response, request.body, {});
  };
  // Bodies are read here, so that the parts of a form are kept in the order they came.
  const auto reading = [this](const httplib::Request& request, httplib::Response& response,
                              const httplib::ContentReader& content) {
    std::string body;
    std::vector<LoggedPart> parts;
    if (request.is_multipart_form_data()) {
      content(
          [&](const httplib::MultipartFormData& part) {
            parts.push_back({part.name, part.filename, part.content_type, {}});
            return true;
          },
          [&](const char* data, std::size_t size) {
            parts.back().content.append(data, size);
            return true;
          });
    } else {
      content([&](const char* data, std::size_t size) {
        body.append(data, size);
        return true;
      });
    }
    answer(request, response, std::move(body), std::move(parts));
  };
  server_->Get(".*", handler);
  server_->Post(".*", reading);
  server_->Put(".*", reading);
  server_->Patch(".*", reading);
  server_->Delete(".*", handler);
  if (answering == Answering::on_start) {
    refusing_ = std::make_unique<RefusingPort>(static_cast<std::uint16_t>(port));
    port_ = refusing_->port();
    if (port_ == 0)
      refusing_.reset();
    // So that start() can listen on the port while it is still held, which leaves no moment in
    // which another server could take it.
    server_->set_socket_options([](int socket) {
      const int yes = 1;
      ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    return;
  }
  if (port == 0)
    port_ = server_->bind_to_any_port("127.0.0.1");
  else if (server_->bind_to_port("127.0.0.1", port))
    port_ = port;
  if (port_ <= 0) {
    port_ = 0;
    return;
  }
  listen();
}

void HttpServer::start() {
  if (!refusing_ || thread_.joinable() || stopped_)
    return;
  if (!server_->bind_to_port("127.0.0.1", port_)) {
    // Another server took it after all (one held the port beside this one): not listening.
    refusing_.reset();
    port_ = 0;
    return;
  }
  listen();
  refusing_.reset();
}

void HttpServer::listen() {
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // Stopping a server that has not started listening would not stop it.
  while (!server_->is_running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HttpServer::~HttpServer() {
  stop();
}

void HttpServer::stop() {
  stopped_ = true;
  server_->stop();
  if (thread_.joinable())
    thread_.join();
  if (port_ != 0 && !refusing_)
    refusing_ = std::make_unique<RefusingPort>(static_cast<std::uint16_t>(port_));
}

void HttpServer::route(const std::string& path, ScriptedAnswer answer) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(answer);
}

void HttpServer::route(const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  handlers_[path] = std::move(handler);
}

void HttpServer::route_prefix(const std::string& prefix, Handler handler) {
  std::lock_guard lock(mutex_);
  prefix_handlers_[prefix] = std::move(handler);
}

std::vector<LoggedRequest> HttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return log_;
}

void HttpServer::clear_requests() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

int HttpServer::max_in_flight() const {
  std::lock_guard lock(mutex_);
  return max_in_flight_;
}

void HttpServer::answer(const httplib::Request& request, httplib::Response& response,
                        std::string body, std::vector<LoggedPart> parts) {
  ScriptedAnswer scripted;
  bool found = false;
  Handler handler;
  LoggedRequest logged{request.method, request.path,    {},
                       request.target, std::move(body), std::move(parts)};
  for (const auto& [name, value] : request.headers)
    logged.headers.emplace(name, value);
  {
    std::lock_guard lock(mutex_);
    log_.push_back(logged);
    const std::string raw_path = request.target.substr(0, request.target.find('?'));
    if (auto h = handlers_.find(raw_path); h != handlers_.end()) {
      handler = h->second;
    } else if (auto h = handlers_.find(request.path); h != handlers_.end()) {
      handler = h->second;
    }
    auto it = routes_.find(raw_path);
    if (it == routes_.end())
      it = routes_.find(request.path);
    if (it != routes_.end()) {
      scripted = it->second;
      found = true;
    }
    if (!handler && !found) {
      std::size_t longest = 0;
      for (const auto& [prefix, h] : prefix_handlers_) {
        if (raw_path.starts_with(prefix) && prefix.size() >= longest) {
          handler = h;
          longest = prefix.size();
        }
      }
    }
  }
  if (handler) {
    scripted = handler(logged);
    found = true;
  }
  if (!found) {
    response.status = 404;
    return;
  }
  if (scripted.delay.count() > 0) {
    {
      std::lock_guard lock(mutex_);
      max_in_flight_ = std::max(max_in_flight_, ++in_flight_);
    }
    std::this_thread::sleep_for(scripted.delay);
    std::lock_guard lock(mutex_);
    --in_flight_;
  }
  response.status = scripted.status;
  for (const auto& [name, value] : scripted.headers)
    response.set_header(name, value);
  if (scripted.status == 204 || scripted.status == 304)
    return;
  if (scripted.cut_after) {
    // The size is taken before the body moves into the provider.
    const std::size_t size = scripted.body.size();
    response.set_content_provider(size, scripted.content_type,
                                  [body = std::move(scripted.body), cut = *scripted.cut_after](
                                      std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                    if (offset >= cut)
                                      return false; // drops the connection
                                    sink.write(body.data() + offset,
                                               std::min(cut, body.size()) - offset);
                                    return true;
                                  });
    return;
  }
  if (scripted.chunked) {
    response.set_chunked_content_provider(
        scripted.content_type,
        [body = std::move(scripted.body), delay = scripted.chunk_delay, size = scripted.chunk_size,
         offset = std::size_t{0}](std::size_t, httplib::DataSink& sink) mutable {
          if (delay.count() > 0)
            std::this_thread::sleep_for(delay);
          if (offset >= body.size()) {
            sink.done();
            return true;
          }
          const std::size_t piece = std::min<std::size_t>(size, body.size() - offset);
          sink.write(body.data() + offset, piece);
          offset += piece;
          return true;
        });
    return;
  }
  response.set_content(scripted.body, scripted.content_type);
}

} // namespace fakes
