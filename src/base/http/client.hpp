// The program's one HTTP client (libcurl with OpenSSL): http and https only, redirects too;
// certificates verified; connect and whole-request time-outs; default headers, with secrets
// marked so they are never logged nor sent on to another origin; request bodies from memory,
// streamed from a reader or as multipart forms; response bodies kept in memory (with an
// optional cap), handed to a sink, or streamed to a file with its SHA-256; progress and
// cancellation from another thread. A client is cheap to copy: copies share one pool of
// connections and one limit on requests at once.
#pragma once

#include "base/http/header.hpp"
#include "base/http/http_error.hpp"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace base::http {

struct ClientOptions {
  // Until the connection (TLS included) stands.
  std::chrono::milliseconds connect_timeout{30'000};
  // The whole request, redirects included, from connecting until the body has been read;
  // zero for none.
  std::chrono::milliseconds timeout{0};
  // Refuse plain http, also when a redirect leads there.
  bool https_only = false;
  std::string user_agent = "brackenfold";
  // Sent with every request, unless the request names a header of the same name itself.
  Headers default_headers;
  // The most body bytes a response may have; a larger one fails with BodyTooLarge.
  std::optional<std::uint64_t> max_body_bytes;
  // Requests running at once through this client and its copies; the others wait their
  // turn. Zero for no limit.
  std::size_t max_concurrent_requests = 0;
  // Redirects followed before TooManyRedirects; zero returns the redirect response itself.
  int max_redirects = 10;
  // Ask for compressed bodies and hand them on decoded. Downloads to a file never are.
  bool accept_compressed = true;
  // What libcurl reads from the connection at once for a body taken raw (a download): an
  // installer of gigabytes then costs a thirty-second of the reads and callbacks it would in
  // libcurl's own 16 KiB. Each transfer has a buffer of this size, touched whole by a fast
  // sender; a client of many small downloads at once keeps it small.
  long download_read_bytes = 512L * 1024;
};

// A request body pulled piece by piece while it is sent, never held whole: `size` bytes in all,
// announced up front as the body's length.
struct BodyStream {
  std::uint64_t size = 0;
  // Fills the front of `buffer` and gives the count put there, 0 at the end, or the description
  // of a failure, which fails the request.
  std::function<std::expected<std::size_t, std::string>(std::span<char> buffer)> read;
};

// One part of a multipart/form-data body. A part without a file name and content type is a
// plain form field.
struct FormPart {
  std::string name;
  std::string data;
  std::optional<std::string> file_name = {};
  std::optional<std::string> content_type = {};
};

struct Request {
  std::string method = "GET";
  std::string url;
  Headers headers;
  std::string body;
  // In place of `body`. A streamed body is sent once: a redirect that answers it is returned as
  // the answer, not followed.
  std::optional<BodyStream> body_stream = {};
  // In place of `body`: a multipart/form-data body of these parts, in order; the client chooses
  // the boundary and sets the Content-Type that names it.
  std::vector<FormPart> form = {};
  // In place of the client's whole-request time-out: the request fails only once no byte has
  // moved either way for this long, so that a large upload may take as long as it needs.
  std::optional<std::chrono::milliseconds> stall_timeout = {};
};

struct Response {
  int status = 0;
  // The URL that answered, after redirects.
  std::string url;
  // Names in lower case, in the order received, of the last response.
  Headers headers;
  std::string body;

  bool success() const { return status >= 200 && status < 300; }
  std::optional<std::string> header(std::string_view name) const;
  // The error for a status the caller does not accept: StatusError with the URL and status.
  HttpError status_error() const;
};

// Receives the body piece by piece; returning false ends the transfer as cancelled.
using BodySink = std::function<bool(std::span<const char> piece)>;
// The status and headers of the final response, as a body piece arrives.
struct ResponseHead {
  int status = 0;
  const Headers& headers;
};
// Receives the final response's head with each piece of its body; returning false ends the
// transfer as cancelled.
using HeadBodySink = std::function<bool(const ResponseHead& head, std::span<const char> piece)>;
// Body bytes received so far and the announced total, when known.
using Progress = std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)>;

struct Downloaded {
  // The status, URL and headers; the body went to the file (or, for a status outside 200 to
  // 299, was not read).
  Response response;
  // Bytes written and their SHA-256 as 64 lower-case hexadecimal digits; both only when the
  // status was a success.
  std::uint64_t size = 0;
  std::string sha256 = {};
};

class Client {
public:
  explicit Client(ClientOptions options = {});

  // The whole response with its body.
  std::expected<Response, HttpError> send(const Request& request,
                                          const std::atomic<bool>* cancel = nullptr) const;

  // The body goes to `sink` (of any status: look at it); the response returned has an empty
  // body.
  std::expected<Response, HttpError> stream(const Request& request, const BodySink& sink,
                                            const Progress& progress = {},
                                            const std::atomic<bool>* cancel = nullptr) const;

  // The body as the server has it (never asked for compressed, so a file's bytes arrive
  // unchanged) goes to `sink` with the response's head, for callers that write and check a
  // download their own way. The response returned has an empty body.
  std::expected<Response, HttpError> receive(const Request& request, const HeadBodySink& sink,
                                             const std::atomic<bool>* cancel = nullptr) const;

  // For a status of 200 to 299 the body is written to `file` (created or truncated, synced
  // to the disk at the end) with its SHA-256 computed on the way; an empty body leaves an
  // empty file. For any other status the file is not touched and the body not read. After a
  // failure the file may hold part of the body; what to do with it is the caller's choice.
  std::expected<Downloaded, HttpError> download(const Request& request,
                                                const std::filesystem::path& file,
                                                const Progress& progress = {},
                                                const std::atomic<bool>* cancel = nullptr) const;

  const ClientOptions& options() const;

  struct Shared;

private:
  std::shared_ptr<Shared> shared_;
};

} // namespace base::http
