# Shared by scripts/run and scripts/test: repository root, setup, configure and build.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Lets ccache share results between checkouts of the repository in different folders.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"

bf_setup() {
  bash "$ROOT/scripts/setup"
}

# bf_build BUILD_DIR [cmake options...]
bf_build() {
  local dir="$1"; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "${BF_JOBS:-$(nproc)}"
}

# The program as users get it: no tests and no test hooks, so the environment can neither
# replace the update endpoint and its key nor point the program at other services.
BF_PROGRAM_OPTIONS=(-DBF_TESTS=OFF -DBF_TEST_HOOKS=OFF -DBF_ENDPOINT_OVERRIDES=OFF)

# bf_build_program BUILD_DIR: only the program `brackenfold` and its application library.
bf_build_program() {
  local dir="$1"
  cmake -S "$ROOT" -B "$dir" -G Ninja "${BF_PROGRAM_OPTIONS[@]}" >/dev/null
  cmake --build "$dir" -j "${BF_JOBS:-$(nproc)}" --target brackenfold
}
