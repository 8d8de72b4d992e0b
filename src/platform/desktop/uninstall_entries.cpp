#include "platform/desktop/uninstall_entries.hpp"

#if defined(_WIN32)
#include <windows.h>

#include <array>
#include <optional>
#endif

namespace platform::desktop {

#if defined(_WIN32)
namespace {

std::string narrow(const std::wstring& wide) {
  if (wide.empty())
    return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

std::optional<std::string> read_string(HKEY key, const wchar_t* name) {
  DWORD type = 0;
  DWORD bytes = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return std::nullopt;
  std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
  if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value.data()),
                       &bytes) != ERROR_SUCCESS)
    return std::nullopt;
  value.resize(wcsnlen(value.c_str(), bytes / sizeof(wchar_t)));
  return narrow(value);
}

void collect(const wchar_t* path, std::vector<UninstallEntry>& out) {
  HKEY root = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &root) != ERROR_SUCCESS)
    return;
  std::array<wchar_t, 256> name{};
  for (DWORD index = 0;; ++index) {
    DWORD length = static_cast<DWORD>(name.size());
    const LONG status =
        RegEnumKeyExW(root, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS)
      break;
    if (status != ERROR_SUCCESS)
      continue;
    HKEY sub = nullptr;
    if (RegOpenKeyExW(root, name.data(), 0, KEY_READ, &sub) != ERROR_SUCCESS)
      continue;
    if (auto display = read_string(sub, L"DisplayName"))
      out.push_back({std::move(*display), read_string(sub, L"DisplayIcon").value_or("")});
    RegCloseKey(sub);
  }
  RegCloseKey(root);
}

} // namespace

std::vector<UninstallEntry> uninstall_entries() {
  std::vector<UninstallEntry> out;
  collect(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", out);
  collect(L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall", out);
  return out;
}
#else
std::vector<UninstallEntry> uninstall_entries() {
  return {};
}
#endif

} // namespace platform::desktop
