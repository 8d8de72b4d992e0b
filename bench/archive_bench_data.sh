#!/usr/bin/env bash
# Builds the archive benchmark's data in DIR: a package folder pkg/ of 5,000 files and about
# 200 MB (every third file random bytes, the others word text), then pkg.zip and pkg.tar.gz
# of it made with bsdtar. Usage: bench/archive_bench_data.sh DIR
set -euo pipefail
dir="${1:?usage: archive_bench_data.sh DIR}"
rm -rf "$dir"
mkdir -p "$dir/pkg"
for d in $(seq 0 49); do for s in $(seq 0 6); do mkdir -p "$dir/pkg/d$d/s$s"; done; done

# File i is pkg/d<i%50>/s<i%7>/f<i>.bin, 4,096 to 77,823 bytes long (40 KiB on average).
size_of() { echo $((4096 + ($1 * 7919) % 73728)); }

awk -v root="$dir/pkg" 'BEGIN {
  srand(42)
  n = split("alpha beta gamma delta node geometry hda otl vex shader primitive point " \
            "vertex attribute digital asset parameter channel volume solver", words, " ")
  for (i = 0; i < 5000; i++) {
    if (i % 3 == 0) continue
    size = 4096 + (i * 7919) % 73728
    path = root "/d" (i % 50) "/s" (i % 7) "/f" i ".bin"
    written = 0
    while (written < size) {
      line = ""
      for (k = 0; k < 12; k++) line = line words[int(rand() * n) + 1] " " int(rand() * 1000) " "
      line = line "\n"
      if (written + length(line) > size) line = substr(line, 1, size - written)
      printf "%s", line > path
      written += length(line)
    }
    close(path)
  }
}'
for ((i = 0; i < 5000; i += 3)); do
  head -c "$(size_of "$i")" /dev/urandom > "$dir/pkg/d$((i % 50))/s$((i % 7))/f$i.bin"
done

(cd "$dir" && bsdtar -czf pkg.tar.gz pkg && bsdtar --format zip -cf pkg.zip pkg)
du -sh "$dir/pkg" "$dir/pkg.zip" "$dir/pkg.tar.gz"
