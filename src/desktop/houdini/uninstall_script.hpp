// The Windows form of deleting Houdini installs with administrator rights: one PowerShell
// started elevated that runs the Launcher's uninstall (when the Launcher is there) and then a
// recursive delete of each folder. The folder commands reach the elevated PowerShell encoded,
// so no path is ever spliced into a quoted argument list that a quote in it could end.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace desktop::houdini {

// `text` as a PowerShell single-quoted literal: in quotes, each "'" doubled.
std::string powershell_literal(std::string_view text);

// One folder's commands: "& 'C' uninstall 'P' 2>$null; if (Test-Path -LiteralPath 'P') {
// Remove-Item -LiteralPath 'P' -Recurse -Force }" with the Launcher's installer C, else
// "Remove-Item -LiteralPath 'P' -Recurse -Force".
std::string elevated_delete_command(std::string_view install_path,
                                    std::optional<std::string_view> launcher_cli);

// The Base64 of the script's UTF-16LE form, as PowerShell's -EncodedCommand takes it.
std::string encode_powershell_command(std::string_view script);

// The outer script: "Start-Process powershell -Verb RunAs -Wait -WindowStyle Hidden
// -ArgumentList '-NoProfile -EncodedCommand {}'" with the folder commands joined by "; ".
std::string elevated_delete_script(std::span<const std::string> folder_commands);

} // namespace desktop::houdini
