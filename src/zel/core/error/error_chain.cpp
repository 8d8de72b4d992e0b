#include "zel/core/error/error_chain.hpp"

#include <fmt/format.h>

namespace zel::core {

std::string text_with_causes(std::string message, const CauseChain& causes) {
  for (const std::string& cause : causes) {
    if (message.ends_with(cause))
      continue;
    message += ": ";
    message += cause;
  }
  return message;
}

std::string http_status_text(std::uint16_t status) {
  std::string_view phrase;
  switch (status) {
  case 100: phrase = "Continue"; break;
  case 101: phrase = "Switching Protocols"; break;
  case 102: phrase = "Processing"; break;
  case 200: phrase = "OK"; break;
  case 201: phrase = "Created"; break;
  case 202: phrase = "Accepted"; break;
  case 203: phrase = "Non Authoritative Information"; break;
  case 204: phrase = "No Content"; break;
  case 205: phrase = "Reset Content"; break;
  case 206: phrase = "Partial Content"; break;
  case 207: phrase = "Multi-Status"; break;
  case 208: phrase = "Already Reported"; break;
  case 226: phrase = "IM Used"; break;
  case 300: phrase = "Multiple Choices"; break;
  case 301: phrase = "Moved Permanently"; break;
  case 302: phrase = "Found"; break;
  case 303: phrase = "See Other"; break;
  case 304: phrase = "Not Modified"; break;
  case 305: phrase = "Use Proxy"; break;
  case 307: phrase = "Temporary Redirect"; break;
  case 308: phrase = "Permanent Redirect"; break;
  case 400: phrase = "Bad Request"; break;
  case 401: phrase = "Unauthorized"; break;
  case 402: phrase = "Payment Required"; break;
  case 403: phrase = "Forbidden"; break;
  case 404: phrase = "Not Found"; break;
  case 405: phrase = "Method Not Allowed"; break;
  case 406: phrase = "Not Acceptable"; break;
  case 407: phrase = "Proxy Authentication Required"; break;
  case 408: phrase = "Request Timeout"; break;
  case 409: phrase = "Conflict"; break;
  case 410: phrase = "Gone"; break;
  case 411: phrase = "Length Required"; break;
  case 412: phrase = "Precondition Failed"; break;
  case 413: phrase = "Payload Too Large"; break;
  case 414: phrase = "URI Too Long"; break;
  case 415: phrase = "Unsupported Media Type"; break;
  case 416: phrase = "Range Not Satisfiable"; break;
  case 417: phrase = "Expectation Failed"; break;
  case 418: phrase = "I'm a teapot"; break;
  case 421: phrase = "Misdirected Request"; break;
  case 422: phrase = "Unprocessable Entity"; break;
  case 423: phrase = "Locked"; break;
  case 424: phrase = "Failed Dependency"; break;
  case 426: phrase = "Upgrade Required"; break;
  case 428: phrase = "Precondition Required"; break;
  case 429: phrase = "Too Many Requests"; break;
  case 431: phrase = "Request Header Fields Too Large"; break;
  case 451: phrase = "Unavailable For Legal Reasons"; break;
  case 500: phrase = "Internal Server Error"; break;
  case 501: phrase = "Not Implemented"; break;
  case 502: phrase = "Bad Gateway"; break;
  case 503: phrase = "Service Unavailable"; break;
  case 504: phrase = "Gateway Timeout"; break;
  case 505: phrase = "HTTP Version Not Supported"; break;
  case 506: phrase = "Variant Also Negotiates"; break;
  case 507: phrase = "Insufficient Storage"; break;
  case 508: phrase = "Loop Detected"; break;
  case 510: phrase = "Not Extended"; break;
  case 511: phrase = "Network Authentication Required"; break;
  default: phrase = "<unknown status code>"; break;
  }
  return fmt::format("{} {}", status, phrase);
}

void DebugForm::open(std::string_view name) {
  text_ += fields_++ == 0 ? " { " : ", ";
  text_ += name;
  text_ += ": ";
}

DebugForm& DebugForm::field(std::string_view name, std::string_view value) {
  open(name);
  text_ += fmt::format("{:?}", value);
  return *this;
}

DebugForm& DebugForm::number(std::string_view name, long long value) {
  open(name);
  text_ += std::to_string(value);
  return *this;
}

DebugForm& DebugForm::nested(std::string_view name, std::string_view debug) {
  open(name);
  text_ += debug;
  return *this;
}

std::string debug_of(const base::fs::IoError& io) {
  return DebugForm("Os").number("code", io.code.value()).field("message", io.message()).str();
}

std::string debug_of(const base::fs::IoOp& io) {
  return DebugForm("IoOp")
      .field("op", io.op)
      .field("path", io.path)
      .nested("source", debug_of(io.source))
      .str();
}

} // namespace zel::core
