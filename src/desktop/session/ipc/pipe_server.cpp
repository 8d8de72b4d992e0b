#include "desktop/session/ipc/pipe_server.hpp"

#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/post.hpp>

#include <filesystem>
#include <future>

#include "base/log/log.hpp"
#include "base/runtime/runtime.hpp"
#include "desktop/environment/env.hpp"
#include "desktop/session/ipc/endpoint.hpp"
#include "desktop/session/ipc/pipe_connection.hpp"
#include "platform/ipc/local_socket.hpp"
#include "platform/os_error.hpp"

namespace desktop::session {
namespace {

namespace asio = boost::asio;
using Local = asio::local::stream_protocol;

void log_unavailable(const std::string& endpoint, const std::error_code& error) {
  base::log::warn(kPipeLogTarget, "Session IPC: callback channel unavailable ({}): {}", endpoint,
                  platform::os_error_text(error));
}

// Failures of one accept that leave the listener as it was.
bool accept_may_go_on(const std::error_code& error) {
  return platform::ipc::is_would_block(error) || error == std::errc::connection_aborted ||
         error == std::errc::protocol_error;
}

} // namespace

struct SessionPipeServer::Impl : std::enable_shared_from_this<SessionPipeServer::Impl> {
  Impl(base::runtime::Runtime& runtime, Local::acceptor acceptor, SessionContext context,
       std::string endpoint, std::string start_time, Options options)
      : acceptor(std::move(acceptor)), endpoint(std::move(endpoint)) {
    auto shared = std::make_shared<const SessionContext>(std::move(context));
    // Heartbeats are announced with their delayed write: the Sessions tab shows their age.
    auto snapshot = std::make_shared<SnapshotCoalescer>(
        runtime, shared->registry.value_or(SessionRegistry{}), options.snapshot_delay,
        [shared] { shared->announce(); });
    serving = std::make_shared<const PipeServing>(
        PipeServing{runtime, std::move(shared), std::move(snapshot), std::move(start_time),
                    options.read_timeout});
  }

  // The listener is waited on, and its connections taken, one at a time: waiting again asks
  // the poller afresh, which answers at once for a connection already queued.
  void wait_for_connection() {
    acceptor.async_wait(Local::acceptor::wait_read,
                        [self = shared_from_this()](const boost::system::error_code& error) {
                          if (error == asio::error::operation_aborted || self->stopped)
                            return;
                          if (error) {
                            log_unavailable(self->endpoint, error);
                            return;
                          }
                          if (self->serve_waiting_connection())
                            self->wait_for_connection();
                        });
  }

  // False when accepting failed for good (logged).
  bool serve_waiting_connection() {
    auto accepted = platform::ipc::accept_waiting(acceptor.native_handle());
    if (!accepted) {
      if (accept_may_go_on(accepted.error()))
        return true;
      log_unavailable(endpoint, accepted.error());
      return false;
    }
    // Another user's process is refused before a byte is read.
    if (platform::ipc::peer_is_user(accepted->get(), user))
      serve_pipe_connection(std::move(*accepted), serving);
    return true;
  }

  Local::acceptor acceptor;
  std::shared_ptr<const PipeServing> serving;
  std::string endpoint;
  const unsigned user = platform::ipc::current_user();
  bool stopped = false; // touched on the I/O context only
};

std::expected<std::shared_ptr<SessionPipeServer>, std::error_code>
SessionPipeServer::start(base::runtime::Runtime& runtime, SessionContext context,
                         std::string endpoint, std::string start_time, Options options) {
  const std::filesystem::path path(endpoint);
  // The socket's folder keeps every other user out.
  if (auto created = environment::create_app_dir_all(path.parent_path()); !created) {
    log_unavailable(endpoint, created.error());
    return std::unexpected(created.error());
  }
  std::error_code ignored;
  std::filesystem::permissions(path.parent_path(), std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, ignored);
  auto fd = platform::ipc::listen_local_exclusive(path);
  if (!fd) {
    log_unavailable(endpoint, fd.error());
    return std::unexpected(fd.error());
  }
  Local::acceptor acceptor(runtime.io_context());
  boost::system::error_code error;
  acceptor.assign(Local(), fd->release(), error);
  if (error) {
    log_unavailable(endpoint, error);
    return std::unexpected(std::error_code(error.value(), std::system_category()));
  }
  base::log::info(kPipeLogTarget, "Session IPC listening on {}", endpoint);
  auto impl = std::make_shared<Impl>(runtime, std::move(acceptor), std::move(context),
                                     std::move(endpoint), std::move(start_time), options);
  asio::post(impl->acceptor.get_executor(), [impl] { impl->wait_for_connection(); });
  return std::shared_ptr<SessionPipeServer>(new SessionPipeServer(impl));
}

SessionPipeServer::~SessionPipeServer() = default;

void SessionPipeServer::stop() {
  auto impl = impl_;
  std::promise<void> done;
  auto finished = done.get_future();
  asio::post(impl->acceptor.get_executor(), [impl, &done] {
    impl->stopped = true;
    boost::system::error_code ignored;
    impl->acceptor.close(ignored);
    std::error_code removed;
    std::filesystem::remove(impl->endpoint, removed);
    done.set_value();
  });
  finished.wait();
  impl->serving->snapshot->close();
}

std::shared_ptr<SessionPipeServer> serve_session_pipe(base::runtime::Runtime& runtime,
                                                      const SessionContext& context,
                                                      std::string start_time) {
  auto endpoint = session_ipc_endpoint();
  if (!endpoint) {
    base::log::warn(kPipeLogTarget,
                    "Session IPC: could not resolve home dir; callback channel disabled");
    return nullptr;
  }
  auto server =
      SessionPipeServer::start(runtime, context, std::move(*endpoint), std::move(start_time));
  return server ? std::move(*server) : nullptr;
}

} // namespace desktop::session
