#include "platform/host.hpp"

namespace platform {

const HostFacts& windows_host() {
  static constexpr HostFacts facts{
      .os = OsFamily::Windows,
      .package_platform_key = "windows-x86_64",
      .architecture = "x86_64",
      .platform_name = "windows",
      .sidefx_build_platform = "win64",
      .executable_suffix = ".exe",
      .path_list_separator = ';',
      .houdini_install_root = "C:\\Program Files\\Side Effects Software",
      .sidefx_launcher_cli = "C:\\Program Files\\SideFX\\launcher\\bin\\houdini_installer.exe",
      .sidefx_installer_extension = "exe",
      .uv_archive_name = "uv-x86_64-pc-windows-msvc.zip",
      .venv_python_relative = "Scripts/python.exe",
      .venv_site_packages_root = "Lib",
      .session_endpoint = "\\\\.\\pipe\\brackenfold-daemon",
      .session_endpoint_in_app_home = false,
  };
  return facts;
}

const HostFacts& linux_host() {
  static constexpr HostFacts facts{
      .os = OsFamily::Linux,
      .package_platform_key = "linux-x86_64",
      .architecture = "x86_64",
      .platform_name = "linux",
      .sidefx_build_platform = "linux_x86_64_gcc11.2",
      .executable_suffix = "",
      .path_list_separator = ':',
      .houdini_install_root = "/opt",
      .sidefx_launcher_cli = "/opt/sidefx/launcher/bin/houdini_installer",
      .sidefx_installer_extension = "gz",
      .uv_archive_name = "uv-x86_64-unknown-linux-gnu.tar.gz",
      .venv_python_relative = "bin/python",
      .venv_site_packages_root = "lib",
      .session_endpoint = "brackenfold-daemon.sock",
      .session_endpoint_in_app_home = true,
  };
  return facts;
}

const HostFacts& host() {
#if defined(_WIN32)
  return windows_host();
#else
  return linux_host();
#endif
}

} // namespace platform
