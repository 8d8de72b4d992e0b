// What can stop a self-update, one kind per struct: no settings, the endpoint or the download
// failing, a manifest without what it must carry, a signature that does not verify, and the
// installation itself.
#pragma once

#include "base/crypto/minisign.hpp"
#include "base/error/error_family.hpp"
#include "base/http/http_error.hpp"
#include "webview/plugins/updater/install_archive.hpp"
#include "webview/plugins/updater/release_manifest.hpp"
#include "webview/plugins/updater/updater_config.hpp"

#include <string>

namespace webview {

struct EndpointStatus {
  std::string url;
  long status = 0;
  std::string message() const;
};
struct DownloadStatus {
  std::string url;
  long status = 0;
  std::string message() const;
};
struct SignatureRejected {
  base::crypto::MinisignError error;
  std::string message() const;
};
struct NotDownloaded {
  std::string message() const;
};
struct DownloadFile {
  std::string detail;
  std::string message() const;
};

using UpdateError = base::ErrorFamily<UpdaterNotConfigured, base::http::HttpError, EndpointStatus,
                                      BadReleaseManifest, DownloadStatus, SignatureRejected,
                                      NotDownloaded, DownloadFile, InstallError>;

} // namespace webview
