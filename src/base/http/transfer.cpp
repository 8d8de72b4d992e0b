#include "base/http/transfer.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace base::http::detail {
namespace {

// What the callbacks learn of the response being received and what they were told to do.
struct Exchange {
  const HopSettings& settings;
  // Of the response being received; a new status line (an interim 1xx response, say)
  // starts afresh.
  int status = 0;
  bool head_complete = false;
  bool has_location = false;
  bool is_redirect = false; // its body is dropped
  Headers headers = {};
  std::uint64_t received = 0;
  bool too_large = false;
  Take stopped = Take::More;
  // The streamed request body, and why it could not be read when it could not.
  const BodyStream* stream = nullptr;
  std::optional<std::string> read_failure = {};
};

// Where a multipart part is read from: the request's own bytes, never copied.
struct PartReader {
  std::string_view data;
  std::size_t offset = 0;
};

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return out;
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

// What libcurl fills from a streamed body before each send.
constexpr long kUploadBufferBytes = 256L * 1024;

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::size_t n = size * count;
  const std::string_view line(data, n);
  if (line.starts_with("HTTP/")) {
    exchange.status = 0;
    exchange.head_complete = false;
    exchange.has_location = false;
    exchange.is_redirect = false;
    exchange.headers.clear();
    const auto space = line.find(' ');
    if (space != std::string_view::npos && line.size() >= space + 4) {
      int status = 0;
      const char* first = line.data() + space + 1;
      std::from_chars(first, first + 3, status);
      exchange.status = status;
    }
    return n;
  }
  if (trim_blanks(line).empty()) {
    exchange.head_complete = true;
    const int status = exchange.status;
    exchange.is_redirect = exchange.settings.follow_redirects && exchange.has_location &&
                           status >= 300 && status < 400 && status != 304;
    return n;
  }
  const auto colon = line.find(':');
  if (colon == std::string_view::npos || exchange.head_complete)
    return n;
  std::string name = ascii_lower(trim_blanks(line.substr(0, colon)));
  if (name == "location")
    exchange.has_location = true;
  exchange.headers.emplace_back(std::move(name), std::string(trim_blanks(line.substr(colon + 1))));
  return n;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::size_t n = size * count;
  if (exchange.is_redirect)
    return n;
  exchange.received += n;
  const auto& limit = exchange.settings.options.max_body_bytes;
  if (limit && exchange.received > *limit) {
    exchange.too_large = true;
    return 0;
  }
  const Take take =
      exchange.settings.writer(exchange.status, exchange.headers, std::span<const char>(data, n));
  if (take != Take::More) {
    exchange.stopped = take;
    return 0;
  }
  return n;
}

int on_progress(void* user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
  auto& exchange = *static_cast<Exchange*>(user);
  if (exchange.settings.cancel != nullptr && exchange.settings.cancel->load())
    return 1;
  const Progress* progress = exchange.settings.progress;
  if (progress != nullptr && *progress && !exchange.is_redirect && exchange.head_complete) {
    (*progress)(static_cast<std::uint64_t>(received),
                total > 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(total))
                          : std::nullopt);
  }
  return 0;
}

// Fills libcurl's buffer with as many of the stream's pieces as it holds: a stream may hand
// over small pieces, and libcurl sends whatever one call gives, so one piece a call would mean
// one small send a piece.
std::size_t on_body_read(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const BodyStream& stream = *exchange.stream;
  const std::size_t room = size * count;
  std::size_t filled = 0;
  while (filled < room) {
    auto read = stream.read(std::span<char>(buffer + filled, room - filled));
    if (!read) {
      exchange.read_failure = std::move(read.error());
      return CURL_READFUNC_ABORT;
    }
    if (*read == 0)
      break;
    filled += std::min(*read, room - filled);
  }
  return filled;
}

std::size_t on_part_read(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto& part = *static_cast<PartReader*>(user);
  const std::size_t n = std::min(size * count, part.data.size() - part.offset);
  std::memcpy(buffer, part.data.data() + part.offset, n);
  part.offset += n;
  return n;
}

int on_part_seek(void* user, curl_off_t offset, int origin) {
  auto& part = *static_cast<PartReader*>(user);
  if (origin != SEEK_SET || offset < 0 || static_cast<std::uint64_t>(offset) > part.data.size())
    return CURL_SEEKFUNC_CANTSEEK;
  part.offset = static_cast<std::size_t>(offset);
  return CURL_SEEKFUNC_OK;
}

using Mime = std::unique_ptr<curl_mime, decltype(&curl_mime_free)>;

// The multipart body of `parts`, read in place through `readers` (one per part).
Mime build_form(CURL* curl, const std::vector<FormPart>& parts, std::vector<PartReader>& readers) {
  Mime mime(curl_mime_init(curl), curl_mime_free);
  readers.assign(parts.size(), PartReader{});
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const FormPart& part = parts[i];
    readers[i].data = part.data;
    curl_mimepart* field = curl_mime_addpart(mime.get());
    curl_mime_name(field, part.name.c_str());
    curl_mime_data_cb(field, static_cast<curl_off_t>(part.data.size()), &on_part_read,
                      &on_part_seek, nullptr, &readers[i]);
    if (part.file_name)
      curl_mime_filename(field, part.file_name->c_str());
    if (part.content_type)
      curl_mime_type(field, part.content_type->c_str());
  }
  return mime;
}

using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

HeaderList header_list(const Headers& headers) {
  curl_slist* list = nullptr;
  for (const Header& header : headers) {
    // "Name;" is curl's form of a header sent with an empty value ("Name:" would remove it).
    const std::string line =
        header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
    list = curl_slist_append(list, line.c_str());
  }
  // No "Expect: 100-continue" round trip before a body.
  list = curl_slist_append(list, "Expect:");
  return HeaderList(list, curl_slist_free_all);
}

// Whether a request of this method carries a body even when it is empty (Content-Length: 0).
bool sends_body(std::string_view method) {
  return method == "POST" || method == "PUT" || method == "PATCH";
}

void set_method(CURL* curl, const Hop& hop) {
  if (hop.method == "HEAD") {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    return;
  }
  if (hop.stream != nullptr) {
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(hop.stream->size));
    if (hop.method != "PUT")
      curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, hop.method.c_str());
    return;
  }
  if (hop.form != nullptr) {
    if (hop.method != "POST")
      curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, hop.method.c_str());
    return;
  }
  if (hop.body.empty() && !sends_body(hop.method)) {
    // Without a body curl adds no content type of its own: a bodiless DELETE carries none.
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    if (hop.method != "GET")
      curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, hop.method.c_str());
    return;
  }
  if (hop.method != "POST")
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, hop.method.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(hop.body.size()));
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, hop.body.data());
}

// Whether a proxy answered the request for a tunnel with anything but success: the server behind
// it was never reached, and the head the proxy sent is no answer of the server's.
bool tunnel_refused(CURL* curl) {
  long connect_code = 0;
  return curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &connect_code) == CURLE_OK &&
         connect_code != 0 && (connect_code < 200 || connect_code > 299);
}

HttpError transfer_error(CURL* curl, CURLcode code, const Exchange& exchange, const Hop& hop,
                         const char* detail) {
  const char* described = detail[0] != '\0' ? detail : curl_easy_strerror(code);
  if (tunnel_refused(curl))
    return TransferFailed{hop.url, described, 0, true};
  const int status = exchange.head_complete ? exchange.status : 0;
  const auto& limit = exchange.settings.options.max_body_bytes;
  if (exchange.read_failure)
    return TransferFailed{hop.url, *exchange.read_failure, status};
  if (exchange.too_large || code == CURLE_FILESIZE_EXCEEDED)
    return BodyTooLarge{hop.url, limit.value_or(0), status};
  if (code == CURLE_ABORTED_BY_CALLBACK || exchange.stopped == Take::Stop)
    return Cancelled{};
  if (code == CURLE_OPERATION_TIMEDOUT)
    return TimedOut{hop.url, status};
  if (code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_URL_MALFORMAT)
    return UnsupportedUrl{hop.url,
                          exchange.settings.options.https_only ? "https" : "http or https"};
  const bool connect_failed = code == CURLE_COULDNT_RESOLVE_HOST ||
                              code == CURLE_COULDNT_RESOLVE_PROXY ||
                              code == CURLE_COULDNT_CONNECT || code == CURLE_SSL_CONNECT_ERROR;
  return TransferFailed{hop.url, described, status, connect_failed};
}

} // namespace

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

EasyHandle* new_handle() {
  return curl_easy_init();
}

void release_handle(EasyHandle* handle) {
  curl_easy_cleanup(handle);
}

std::expected<HopOutcome, HttpError> perform_hop(EasyHandle* handle, const Hop& hop,
                                                 const HopSettings& settings) {
  CURL* curl = handle;
  if (curl == nullptr)
    return std::unexpected(HttpError{TransferFailed{hop.url, "cannot start a transfer", 0}});
  const ClientOptions& options = settings.options;
  Exchange exchange{.settings = settings};
  exchange.stream = hop.stream;
  char detail[CURL_ERROR_SIZE] = {};

  curl_easy_reset(curl);
  const char* protocols = options.https_only ? "https" : "http,https";
  curl_easy_setopt(curl, CURLOPT_URL, hop.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols);
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(options.connect_timeout.count()));
  if (settings.time_left)
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(std::max<std::int64_t>(1, settings.time_left->count())));
  if (settings.stall_limit) {
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(
        curl, CURLOPT_LOW_SPEED_TIME,
        static_cast<long>(std::max<std::int64_t>(
            1, std::chrono::duration_cast<std::chrono::seconds>(*settings.stall_limit).count())));
  }
  if (!options.user_agent.empty())
    curl_easy_setopt(curl, CURLOPT_USERAGENT, options.user_agent.c_str());
  if (options.accept_compressed && !settings.raw_body)
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  if (settings.raw_body)
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, options.download_read_bytes);
  if (options.max_body_bytes)
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(*options.max_body_bytes));
  // A proxy's answer to the request for a tunnel is no answer of the server's: were its "200
  // Connection established" taken as the head of one, a server that then failed the handshake or
  // never spoke would seem to have answered.
  curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &on_progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &exchange);
  set_method(curl, hop);
  if (hop.stream != nullptr) {
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &on_body_read);
    curl_easy_setopt(curl, CURLOPT_READDATA, &exchange);
    // Larger sends than libcurl's 64 KiB: a big body goes out in fewer calls.
    curl_easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferBytes);
  }
  std::vector<PartReader> part_readers;
  Mime form(nullptr, curl_mime_free);
  if (hop.form != nullptr) {
    form = build_form(curl, *hop.form, part_readers);
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, form.get());
  }
  const HeaderList headers = header_list(hop.headers);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());

  const CURLcode code = curl_easy_perform(curl);
  // The error buffer and the callbacks' state must not outlive this call in the handle.
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(curl, CURLOPT_MIMEPOST, nullptr);
  if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && exchange.stopped == Take::Enough))
    return std::unexpected(transfer_error(curl, code, exchange, hop, detail));

  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  HopOutcome outcome{.status = static_cast<int>(status), .headers = std::move(exchange.headers)};
  if (exchange.is_redirect) {
    char* next = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &next) == CURLE_OK && next != nullptr)
      outcome.redirect_to = std::string(next);
  }
  return outcome;
}

} // namespace base::http::detail
