# Lists the C++ files of src/, tests/ and bench/ (NUL-separated), as scripts/format and the
# format check see them. Sourced; needs ROOT.
bf_cxx_files() {
  find "$ROOT/src" "$ROOT/tests" "$ROOT/bench" -type f \
    \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' -o -name '*.c' \) -print0 | sort -z
}
