#include "base/http/client.hpp"

#include "base/http/origin.hpp"
#include "base/http/transfer.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace base::http {

struct Client::Shared {
  explicit Shared(ClientOptions options) : options(std::move(options)) {}
  ~Shared() {
    for (detail::EasyHandle* handle : idle)
      detail::release_handle(handle);
  }

  ClientOptions options;
  std::mutex mutex;
  // Finished handles keep their connections open for the next request.
  std::vector<detail::EasyHandle*> idle;
  std::condition_variable slot_freed;
  std::size_t running = 0;
};

namespace {

constexpr std::size_t kMaxIdleHandles = 8;

// One request's hold on a handle of the pool and, when the client limits them, on a place
// among the requests running at once.
class Lease {
public:
  explicit Lease(Client::Shared& shared) : shared_(shared) {}
  ~Lease() {
    std::lock_guard lock(shared_.mutex);
    if (handle_ != nullptr) {
      if (shared_.idle.size() < kMaxIdleHandles)
        shared_.idle.push_back(handle_);
      else
        detail::release_handle(handle_);
    }
    if (counted_) {
      --shared_.running;
      shared_.slot_freed.notify_one();
    }
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;

  // Waits for a place; false when cancelled while waiting.
  bool acquire(const std::atomic<bool>* cancel) {
    std::unique_lock lock(shared_.mutex);
    const std::size_t limit = shared_.options.max_concurrent_requests;
    if (limit > 0) {
      while (shared_.running >= limit) {
        if (cancel != nullptr && cancel->load())
          return false;
        shared_.slot_freed.wait_for(lock, std::chrono::milliseconds(50));
      }
      ++shared_.running;
      counted_ = true;
    }
    if (!shared_.idle.empty()) {
      handle_ = shared_.idle.back();
      shared_.idle.pop_back();
    }
    return true;
  }

  detail::EasyHandle* handle() {
    if (handle_ == nullptr)
      handle_ = detail::new_handle();
    return handle_;
  }

private:
  Client::Shared& shared_;
  detail::EasyHandle* handle_ = nullptr;
  bool counted_ = false;
};

std::string_view allowed_schemes(const ClientOptions& options) {
  return options.https_only ? "https" : "http or https";
}

bool scheme_allowed(const ClientOptions& options, std::string_view url) {
  auto origin = origin_of(url);
  if (!origin)
    return false;
  return origin->scheme == "https" || !options.https_only;
}

// The request's own headers, and the client's defaults that it does not name itself.
Headers merged_headers(const ClientOptions& options, const Headers& own) {
  Headers merged;
  for (const Header& header : options.default_headers) {
    const bool replaced = std::any_of(own.begin(), own.end(), [&](const Header& mine) {
      return header_name_equals(mine.name, header.name);
    });
    if (!replaced)
      merged.push_back(header);
  }
  merged.insert(merged.end(), own.begin(), own.end());
  return merged;
}

bool is_credential(const Header& header) {
  return header.sensitive || header_name_equals(header.name, "authorization") ||
         header_name_equals(header.name, "proxy-authorization") ||
         header_name_equals(header.name, "cookie");
}

std::expected<Response, HttpError> run(Client::Shared& shared, const Request& request,
                                       const detail::BodyWriter& writer, const Progress* progress,
                                       const std::atomic<bool>* cancel, bool raw_body) {
  const ClientOptions& options = shared.options;
  if (!scheme_allowed(options, request.url))
    return std::unexpected(
        HttpError{UnsupportedUrl{request.url, std::string(allowed_schemes(options))}});
  detail::Hop hop{.method = request.method,
                  .url = request.url,
                  .headers = merged_headers(options, request.headers),
                  .body = request.body,
                  .stream = request.body_stream ? &*request.body_stream : nullptr,
                  .form = request.form.empty() ? nullptr : &request.form};
  for (const Header& header : hop.headers)
    if (!is_valid_header_name(header.name) || !is_valid_header_value(header.value))
      return std::unexpected(HttpError{InvalidHeader{header.name}});

  Lease lease(shared);
  if (!lease.acquire(cancel))
    return std::unexpected(HttpError{Cancelled{}});

  const auto deadline = std::chrono::steady_clock::now() + options.timeout;
  for (int redirects = 0;; ++redirects) {
    std::optional<std::chrono::milliseconds> left;
    if (options.timeout.count() > 0 && !request.stall_timeout) {
      left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left->count() <= 0)
        return std::unexpected(HttpError{TimedOut{hop.url, 0}});
    }
    const detail::HopSettings settings{.options = options,
                                       .time_left = left,
                                       .stall_limit = request.stall_timeout,
                                       .follow_redirects =
                                           options.max_redirects > 0 && hop.stream == nullptr,
                                       .raw_body = raw_body,
                                       .writer = writer,
                                       .progress = progress,
                                       .cancel = cancel};
    auto outcome = detail::perform_hop(lease.handle(), hop, settings);
    if (!outcome)
      return std::unexpected(std::move(outcome.error()));
    if (!outcome->redirect_to)
      return Response{outcome->status, hop.url, std::move(outcome->headers), {}};

    if (redirects == options.max_redirects)
      return std::unexpected(HttpError{TooManyRedirects{request.url, options.max_redirects}});
    const std::string next = std::move(*outcome->redirect_to);
    if (!scheme_allowed(options, next))
      return std::unexpected(
          HttpError{UnsupportedUrl{next, std::string(allowed_schemes(options))}});
    // Credentials stay with the origin they were given for.
    if (origin_of(next) != origin_of(hop.url))
      std::erase_if(hop.headers, is_credential);
    const int status = outcome->status;
    if ((status == 303 && hop.method != "HEAD") ||
        ((status == 301 || status == 302) && hop.method == "POST")) {
      hop.method = "GET";
      hop.body.clear();
      hop.form = nullptr;
    }
    hop.url = next;
  }
}

} // namespace

std::optional<std::string> Response::header(std::string_view name) const {
  if (auto value = find_header(headers, name))
    return std::string(*value);
  return std::nullopt;
}

HttpError Response::status_error() const {
  return HttpError{StatusError{url, status}};
}

Client::Client(ClientOptions options) : shared_(std::make_shared<Shared>(std::move(options))) {
  detail::global_init();
}

const ClientOptions& Client::options() const {
  return shared_->options;
}

std::expected<Response, HttpError> Client::send(const Request& request,
                                                const std::atomic<bool>* cancel) const {
  std::string body;
  const detail::BodyWriter writer = [&](int, const Headers&, std::span<const char> piece) {
    body.append(piece.data(), piece.size());
    return detail::Take::More;
  };
  auto response = run(*shared_, request, writer, nullptr, cancel, false);
  if (response)
    response->body = std::move(body);
  return response;
}

std::expected<Response, HttpError> Client::stream(const Request& request, const BodySink& sink,
                                                  const Progress& progress,
                                                  const std::atomic<bool>* cancel) const {
  const detail::BodyWriter writer = [&](int, const Headers&, std::span<const char> piece) {
    return sink(piece) ? detail::Take::More : detail::Take::Stop;
  };
  return run(*shared_, request, writer, progress ? &progress : nullptr, cancel, false);
}

std::expected<Response, HttpError> Client::receive(const Request& request, const HeadBodySink& sink,
                                                   const std::atomic<bool>* cancel) const {
  const detail::BodyWriter writer = [&](int status, const Headers& headers,
                                        std::span<const char> piece) {
    return sink(ResponseHead{status, headers}, piece) ? detail::Take::More : detail::Take::Stop;
  };
  return run(*shared_, request, writer, nullptr, cancel, true);
}

std::expected<Downloaded, HttpError> Client::download(const Request& request,
                                                      const std::filesystem::path& file,
                                                      const Progress& progress,
                                                      const std::atomic<bool>* cancel) const {
  detail::FileWriter target(file);
  const detail::BodyWriter writer = [&](int status, const Headers&, std::span<const char> piece) {
    if (status < 200 || status > 299)
      return detail::Take::Enough;
    return target.write(piece) ? detail::Take::More : detail::Take::Stop;
  };
  auto response = run(*shared_, request, writer, progress ? &progress : nullptr, cancel, true);
  if (auto failure = target.failure())
    return std::unexpected(HttpError{FileWriteFailed{file, *failure}});
  if (!response)
    return std::unexpected(std::move(response.error()));
  Downloaded downloaded{.response = std::move(*response)};
  if (!downloaded.response.success())
    return downloaded;
  auto finished = target.finish();
  if (!finished)
    return std::unexpected(HttpError{FileWriteFailed{file, finished.error()}});
  downloaded.size = finished->size;
  downloaded.sha256 = std::move(finished->sha256);
  return downloaded;
}

} // namespace base::http
