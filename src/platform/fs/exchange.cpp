#include "platform/fs/exchange.hpp"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform::fs {

std::error_code exchange_entries(const std::filesystem::path& a, const std::filesystem::path& b) {
#if defined(RENAME_EXCHANGE)
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0)
    return {};
#else
  // RENAME_EXCHANGE is 2 on every Linux architecture.
  if (::syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), 2u) == 0)
    return {};
#endif
  return std::error_code(errno, std::generic_category());
}

} // namespace platform::fs
