// Facts that depend on the operating system the program runs on. Everything host-specific
// is read from here, never written as a literal elsewhere, so the code stays portable.
#pragma once

#include <string_view>

namespace platform {

enum class OsFamily { Windows, Linux, MacOs };

struct HostFacts {
  OsFamily os;
  // Key of the package archive built for this host ("linux-x86_64").
  std::string_view package_platform_key;
  // The processor architecture's name ("x86_64").
  std::string_view architecture;
  // The `Platform` value and the OS name given to scripts ("linux").
  std::string_view platform_name;
  // SideFX build platform id of Houdini downloads.
  std::string_view sidefx_build_platform;
  // Suffix of executables such as houdini, hython, uv ("" or ".exe").
  std::string_view executable_suffix;
  // Separator of path lists in environment variables (':' or ';').
  char path_list_separator;
  // Folder holding the Houdini installs ("/opt").
  std::string_view houdini_install_root;
  // The SideFX Launcher's command-line installer, where the Launcher puts it.
  std::string_view sidefx_launcher_cli;
  // The last extension of a SideFX Houdini installer download ("exe", or "gz" of ".tar.gz").
  std::string_view sidefx_installer_extension;
  // File name of the uv release archive for this host.
  std::string_view uv_archive_name;
  // Layout of a Python virtual environment.
  std::string_view venv_python_relative;    // "bin/python" or "Scripts/python.exe"
  std::string_view venv_site_packages_root; // "lib" or "Lib"
  // The session pipe's endpoint: a named pipe ("\\.\pipe\brackenfold-daemon"), or the file
  // name of a Unix socket in the application folder ("brackenfold-daemon.sock").
  std::string_view session_endpoint;
  bool session_endpoint_in_app_home;
};

// The facts of the host this build targets.
const HostFacts& host();

// Facts as specified for each host family; tests use these to check both forms of a rule.
const HostFacts& windows_host();
const HostFacts& linux_host();

} // namespace platform
