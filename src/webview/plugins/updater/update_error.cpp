#include "webview/plugins/updater/update_error.hpp"

namespace webview {

std::string EndpointStatus::message() const {
  return "the update endpoint " + url + " answered with status " + std::to_string(status);
}
std::string DownloadStatus::message() const {
  return "the update download " + url + " answered with status " + std::to_string(status);
}
std::string SignatureRejected::message() const {
  return "the update's signature is not valid: " + error.message();
}
std::string NotDownloaded::message() const {
  return "the update has not been downloaded";
}
std::string DownloadFile::message() const {
  return "the update cannot be stored: " + detail;
}

} // namespace webview
