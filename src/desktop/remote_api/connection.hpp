// One client connection of the remote-control server: its requests read, passed through the
// guard, the body limit and their route, and answered in order; a command that may take long
// runs on the blocking pool, one that only touches state in memory on the connection's thread.
#pragma once

#include <memory>
#include <optional>

#include <boost/asio/ip/tcp.hpp>

#include "desktop/remote_api/guard.hpp"
#include "webview/app/app.hpp"

namespace base::runtime {
class Runtime;
}

namespace desktop::remote_api {

// What a connection needs of the server that accepted it.
class ConnectionOwner {
public:
  virtual ~ConnectionOwner() = default;
  // Once the server stops, answers close their connections and nothing new is read.
  virtual bool stopping() const = 0;
  // The application while it runs; none once it has ended. The server holds it weakly: its
  // pending work, which the runtime keeps, must not keep the application (and so the runtime)
  // alive.
  virtual std::optional<webview::AppHandle> app() const = 0;
  virtual base::runtime::Runtime& runtime() = 0;
  virtual const TokenSource& tokens() const = 0;
  // Called once, on the connection's executor, when the connection has closed.
  virtual void connection_closed() = 0;
};

class Connection;

std::shared_ptr<Connection> make_connection(boost::asio::ip::tcp::socket socket,
                                            std::shared_ptr<ConnectionOwner> owner);
// Serves the connection until the client or the server ends it; it keeps itself alive.
void start_connection(const std::shared_ptr<Connection>& connection);

// From the server when it stops: an idle connection closes now, a busy one after its answer.
void shut_down_connection(const std::shared_ptr<Connection>& connection);

} // namespace desktop::remote_api
