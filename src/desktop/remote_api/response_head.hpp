// The status line and headers of an answer, written by hand into a buffer the connection keeps:
// the same bytes Beast's serializer gives for such a response, without its per-request
// machinery.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace desktop::remote_api {

// Replaces `out` with the head of a response to a request of HTTP `version` (11 for 1.1):
// the status line with the status's standard reason, Content-Type when one is given, the
// Connection header a keep-alive choice needs at that version, then Content-Length and the
// blank line. Returns how many bytes of the body follow: none for a status that cannot carry
// one (1xx, 204, 304), whose body a client would otherwise read as the next response.
std::size_t write_response_head(std::string& out, unsigned version, unsigned status,
                                std::string_view content_type, bool keep_alive,
                                std::size_t body_size);

} // namespace desktop::remote_api
