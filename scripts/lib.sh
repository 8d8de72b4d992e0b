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
# Beside the test build's folder (build-run/ beside build/), its compiles have the test build's
# command lines, so ccache serves all but the few files that hold a test hook.
bf_build_program() {
  local dir="$1"
  cmake -S "$ROOT" -B "$dir" -G Ninja "${BF_PROGRAM_OPTIONS[@]}" >/dev/null
  cmake --build "$dir" -j "${BF_JOBS:-$(nproc)}" --target brackenfold
}

# The factor of every wait in the tests (BF_TEST_TIME_SCALE, default 1), checked: a slow or
# loaded machine sets it instead of editing the tests.
bf_time_scale() {
  local scale="${BF_TEST_TIME_SCALE:-1}"
  if ! [[ "$scale" =~ ^[0-9]+([.][0-9]+)?$ ]] || awk -v s="$scale" 'BEGIN { exit !(s <= 0) }'; then
    echo "BF_TEST_TIME_SCALE must be a positive number, not \"$scale\"" >&2
    return 1
  fi
  echo "$scale"
}

# bf_scaled_seconds SECONDS: SECONDS times the wait factor, in whole seconds.
bf_scaled_seconds() {
  local scale
  scale="$(bf_time_scale)" || return 1
  awk -v s="$scale" -v t="$1" 'BEGIN { printf "%d\n", t * s + 0.999 }'
}
