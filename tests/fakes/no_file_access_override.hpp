// Holds this thread to the permission bits of files and folders, as they hold any user: root's
// power to read and search whatever it likes is dropped from the thread's effective set while the
// object lives, and comes back when it goes. So a folder of mode 000 cannot be listed even by a
// test running as root. Threads the thread starts meanwhile inherit the narrower set.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fakes {

class NoFileAccessOverride {
public:
  NoFileAccessOverride() {
    if (!read(saved_))
      return;
    __user_cap_data_struct narrower[_LINUX_CAPABILITY_U32S_3];
    for (int i = 0; i < _LINUX_CAPABILITY_U32S_3; ++i)
      narrower[i] = saved_[i];
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
      narrower[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
    dropped_ = write(narrower);
  }
  ~NoFileAccessOverride() {
    if (dropped_)
      write(saved_);
  }
  NoFileAccessOverride(const NoFileAccessOverride&) = delete;
  NoFileAccessOverride& operator=(const NoFileAccessOverride&) = delete;

private:
  static bool read(__user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
  }
  static bool write(__user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
  }

  __user_cap_data_struct saved_[_LINUX_CAPABILITY_U32S_3] = {};
  bool dropped_ = false;
};

} // namespace fakes
