#include "fakes/fake_storage.hpp"

#include <httplib.h>

namespace fakes {

FakeStorage::FakeStorage(bool keep_bodies)
    : server_(std::make_unique<httplib::Server>()), keep_bodies_(keep_bodies) {
  server_->Put(".*", [this](const httplib::Request& request, httplib::Response& response,
                            const httplib::ContentReader& content) {
    StoredUpload upload{request.method,
                        request.target,
                        {request.headers.begin(), request.headers.end()},
                        0,
                        {},
                        {}};
    base::crypto::Sha256 hash;
    content([&](const char* data, std::size_t size) {
      hash.update(data, size);
      upload.size += size;
      if (keep_bodies_)
        upload.body.append(data, size);
      wait_while_held(upload.size);
      return true;
    });
    upload.sha256 = base::crypto::to_hex(hash.finish());
    std::lock_guard lock(mutex_);
    uploads_.push_back(std::move(upload));
    response.status = answer_status_;
    if (!answer_body_.empty())
      response.set_content(answer_body_, "application/xml");
  });
  port_ = server_->bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeStorage::~FakeStorage() {
  release();
  server_->stop();
  thread_.join();
}

void FakeStorage::wait_while_held(std::uint64_t received) {
  std::unique_lock lock(mutex_);
  released_.wait_for(lock, std::chrono::minutes(1),
                     [&] { return !hold_after_ || received < *hold_after_; });
}

} // namespace fakes
