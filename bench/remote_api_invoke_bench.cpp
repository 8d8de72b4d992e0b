// The round trip of a command over /v1/invoke on a kept-alive connection (guard, token check,
// body read, dispatch, answer) beside a bare Boost.Beast server on one I/O thread that reads the
// same request bytes and answers the same response bytes, for three commands:
//  - get_minimize_to_tray, which runs on the connection's own thread;
//  - sessions_list with no session, a no-op of the 43 commands that run on the blocking pool;
//  - get_remote_session_compat, a settings read (served from what the settings store knows).
// The two sides take turns in blocks of 100 round trips; p50 and p99 of single round trips, and
// for each command a line "ratio <command> p50 <x> p99 <x>" of the remote API over the bare one.
//   remote_api_invoke_bench [ROUND_TRIPS]   (default 20,000 a side and command)
#include "machine_load.hpp"
#include "remote_api_host.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// Reads a request and answers `body` as application/json, for as long as the client keeps the
// connection.
class BareSession : public std::enable_shared_from_this<BareSession> {
public:
  BareSession(tcp::socket socket, const std::string& body)
      : stream_(std::move(socket)), body_(body) {}
  void read() {
    request_ = {};
    http::async_read(stream_, buffer_, request_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) {
                       if (ec)
                         return;
                       self->answer();
                     });
  }

private:
  void answer() {
    auto response =
        std::make_shared<http::response<http::string_body>>(http::status::ok, request_.version());
    response->set(http::field::content_type, "application/json");
    response->body() = body_;
    response->keep_alive(request_.keep_alive());
    response->prepare_payload();
    http::async_write(stream_, *response,
                      [self = shared_from_this(), response](beast::error_code ec, std::size_t) {
                        if (!ec)
                          self->read();
                      });
  }

  beast::tcp_stream stream_;
  const std::string body_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> request_;
};

class BareServer {
public:
  BareServer() : acceptor_(io_, {asio::ip::make_address_v4("127.0.0.1"), 0}) {
    accept();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~BareServer() {
    io_.stop();
    thread_.join();
  }
  std::uint16_t port() const { return acceptor_.local_endpoint().port(); }
  // What the next connections answer.
  std::string body = "true";

private:
  void accept() {
    acceptor_.async_accept([this](beast::error_code ec, tcp::socket socket) {
      if (ec)
        return;
      std::make_shared<BareSession>(std::move(socket), body)->read();
      accept();
    });
  }

  asio::io_context io_;
  tcp::acceptor acceptor_;
  std::thread thread_;
};

void time_block(bench::KeepAliveClient& client, const std::string& request,
                const std::string& expected, int trips, std::vector<double>& out) {
  for (int i = 0; i < trips; ++i) {
    const auto start = bench::Clock::now();
    const auto answer = client.exchange(request);
    out.push_back(bench::micros_since(start));
    if (answer.status != 200 || answer.body != expected)
      bench::fail(fmt::format("unexpected answer {} {}", answer.status, answer.body));
  }
}

struct Case {
  std::string command;
  std::string answer;
  std::string what;
};

void measure(bench::RemoteApiHost& host, BareServer& bare, const Case& c, int trips) {
  const std::string body = fmt::format(R"({{"command":"{}"}})", c.command);
  const std::string ours_request = host.request(body);
  const std::string bare_request = bench::invoke_request(bare.port(), host.token(), body);
  bare.body = c.answer;
  bench::KeepAliveClient ours(host.port());
  bench::KeepAliveClient theirs(bare.port());
  std::vector<double> ours_times, bare_times, warm;
  time_block(ours, ours_request, c.answer, 1000, warm);
  time_block(theirs, bare_request, c.answer, 1000, warm);
  // Short blocks in turn, which goes first alternating: on a shared machine the two sides then
  // meet the same moments, and each block is long enough for its server to be running when
  // its requests come (taking turns round trip by round trip would time mostly the wake-up of
  // a server that slept through the other's round trip).
  constexpr int kBlock = 100;
  for (int block = 0; block * kBlock < trips; ++block) {
    if (block % 2 == 0) {
      time_block(ours, ours_request, c.answer, kBlock, ours_times);
      time_block(theirs, bare_request, c.answer, kBlock, bare_times);
    } else {
      time_block(theirs, bare_request, c.answer, kBlock, bare_times);
      time_block(ours, ours_request, c.answer, kBlock, ours_times);
    }
  }
  const double p50 = bench::percentile(ours_times, 0.50);
  const double p99 = bench::percentile(ours_times, 0.99);
  const double bare_p50 = bench::percentile(bare_times, 0.50);
  const double bare_p99 = bench::percentile(bare_times, 0.99);
  fmt::print("{} ({}), {} round trips a side (microseconds)\n", c.command, c.what,
             ours_times.size());
  fmt::print("  remote API:        p50 {:8.1f}  p99 {:8.1f}\n", p50, p99);
  fmt::print("  bare Beast server: p50 {:8.1f}  p99 {:8.1f}\n", bare_p50, bare_p99);
  // One line a command that starts with "ratio", for whatever reads the figures.
  fmt::print("ratio {} p50 {:.2f}x p99 {:.2f}x (goal at most 1.3x at p50)  {}\n", c.command,
             p50 / bare_p50, p99 / bare_p99, bench::load_note());
}

} // namespace

int main(int argc, char** argv) {
  const int trips = argc > 1 ? std::atoi(argv[1]) : 20'000;
  bench::RemoteApiHost host("bf-remote-api-invoke-bench");
  BareServer bare;
  fmt::print("/v1/invoke round trips on a kept-alive connection\n");
  for (const Case& c : {Case{"get_minimize_to_tray", "true", "runs on the connection's thread"},
                        Case{"sessions_list", "[]", "runs on the blocking pool, no session"},
                        Case{"get_remote_session_compat", "true", "a settings read"}})
    measure(host, bare, c, trips);
  return 0;
}
