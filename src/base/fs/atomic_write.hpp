// Whole-file replacement that readers never see half done: the bytes go to a uniquely named
// temporary file beside the target, which is then renamed over it.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace base::fs {

struct AtomicWriteOptions {
  // Permissions of a file that did not exist, before the process's umask. Secret files pass
  // `std::filesystem::perms::owner_read | owner_write` (0600). A file that is replaced keeps
  // its own bits instead, less the read and write bits this mode withholds from group or
  // others (and their execute bit where it grants them neither).
  std::filesystem::perms mode = static_cast<std::filesystem::perms>(0666);
  // Create the target's folder and its missing ancestors first.
  bool create_parents = true;
  // Flush the new bytes to the disk before the rename, so that a power cut cannot leave an
  // empty target. Files rewritten many times a second whose loss costs nothing (a snapshot
  // that the next write replaces) may skip the flush: readers still see old or new, whole.
  bool flush_to_disk = true;
};

inline constexpr std::filesystem::perms kPrivateFileMode =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

// Writes `bytes` to `target` as they are. Either the old content stays or the new content
// replaces it whole; after a failure no temporary file is left behind. A `target` that is a
// symbolic link (or a chain of them, relative ones read from their own folder) is written
// through: its final file is replaced in that file's folder and the link stays. A dangling
// link fails with `no_such_file_or_directory`, a loop with `too_many_symbolic_link_levels`,
// both at the stage step and with nothing written. Concurrent writers of
// one target do not disturb each other: the last rename wins. The error is the operating
// system's, without a message of its own. After a write, the temporaries that writers killed
// between staging and rename left in the folder are removed (see sweep_stale_temporaries).
std::expected<void, std::error_code> atomic_write(const std::filesystem::path& target,
                                                  std::string_view bytes,
                                                  const AtomicWriteOptions& options = {});

// A temporary this old is no write in progress: a write takes well under this time.
inline constexpr std::chrono::hours kStaleTemporaryAge{1};

// Whether `name` has the form of this module's temporaries, "<name>.<8 of [0-9a-z]>.tmp".
bool is_atomic_write_temporary(std::string_view name);

// Removes from `folder` (not below it) the regular files that are temporaries of atomic
// writes and were last written more than `age` ago; returns how many went. Never fails: a
// folder that cannot be listed, or a file that cannot be removed, is left as it is.
std::size_t sweep_stale_temporaries(const std::filesystem::path& folder,
                                    std::chrono::seconds age = kStaleTemporaryAge);

// The step of a replacement that failed, for callers whose errors name it.
enum class AtomicWriteStep {
  CreateParents, // making the target's folder
  Stage,         // creating, writing or closing the temporary file
  Commit,        // renaming it over the target
};

struct AtomicWriteFailure {
  AtomicWriteStep step;
  std::error_code code;
};

// `atomic_write`, telling which step failed.
std::expected<void, AtomicWriteFailure>
atomic_write_with_step(const std::filesystem::path& target, std::string_view bytes,
                       const AtomicWriteOptions& options = {});

} // namespace base::fs
