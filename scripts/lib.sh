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
