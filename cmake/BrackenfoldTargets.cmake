# Helpers that give every folder of src/ its library target and every folder of
# tests/ its test programs, so that adding a file never means editing a list.

set(BF_SRC_ROOT "${PROJECT_SOURCE_DIR}/src")

# No precompiled headers: the standard headers they held saved less per file than loading a
# 70 MB header cost, each target paid some 10 s to build its own, and their bytes, part of every
# compile's cache key, kept ccache from serving one checkout or build folder from another's.
# The test programs fare no better with one header shared by all of them (the test framework,
# nlohmann and the standard headers, built once and reused): a cold build of the tests spent 6%
# less user time parsing but 2.1 times the system time mapping its 145 MB in every unit, some
# 10% more CPU time in all. Measured again for one UI test's file, with the fakes, the test
# framework and nlohmann in the header: 245 MB, 27 s to build, and the file then took 7% less
# user time but 2.3 times the system time, 7% more CPU time than without.

# bf_library(NAME [RECURSE] [EXCLUDE regex...] [DEPS targets...] [OWN_UNIT files...])
# Builds the *.cpp files of the current folder (and its subfolders with RECURSE), leaving
# out tests and program entry points, into a static library with src/ as include root.
# A library compiles its files together, eight neighbours in one unit, as the test programs do:
# most of each file's compile time goes to the same headers (the standard library, Boost,
# nlohmann), and a cold build is mostly that. OWN_UNIT names files (relative to the current
# folder) that compile alone: files that define a helper under the same name as a neighbour's,
# and files whose compile definitions differ between the test build and the program's build.
function(bf_library name)
  cmake_parse_arguments(ARG "RECURSE" "" "DEPS;EXCLUDE;OWN_UNIT" ${ARGN})
  if(ARG_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  else()
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  list(FILTER sources EXCLUDE REGEX "(_test|/main)\\.cpp$")
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    # Headers only, so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${BF_SRC_ROOT}")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  bf_unity_units(${name} "${sources}" "${ARG_OWN_UNIT}")
  target_include_directories(${name} PUBLIC "${BF_SRC_ROOT}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# bf_unity_units(TARGET sources own_unit_files): the unit of a file follows from its place in
# the folder's sorted list, so that taking a file out of its unit (OWN_UNIT) leaves the other
# units as they were, and the test build and the program's build group alike (ccache serves
# the one from the other).
function(bf_unity_units target sources own_unit)
  set(alone "")
  foreach(file IN LISTS own_unit)
    get_filename_component(path "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT EXISTS "${path}")
      message(FATAL_ERROR "${target}: OWN_UNIT names ${file}, which is not there")
    endif()
    list(APPEND alone "${path}")
  endforeach()
  set(index 0)
  foreach(source IN LISTS sources)
    if(NOT source IN_LIST alone)
      math(EXPR unit "${index} / 8")
      set_source_files_properties(${source} PROPERTIES UNITY_GROUP "unit${unit}")
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # A unit includes its .cpp files, so GCC reads each as a header and warns where a class the
  # file defines holds one of the file's own (anonymous-namespace) types. That warning guards
  # against a header defining such a class in many translation units; a .cpp is still compiled
  # once, in one unit.
  target_compile_options(${target} PRIVATE
    $<$<CXX_COMPILER_ID:GNU>:$<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>>)
  bf_unity_file_local_names(${target})
endfunction()

# Each file names its log target in its anonymous namespace, under one of a few short names
# (`kTarget`, `kModule`, `kLogTarget`), and files of one unit would define it twice. Within a
# unit each of these names becomes the file's own (kTarget_<the file's id>) while that file is
# read, so files keep the short names and still compile together. No header uses these names.
set(BF_UNITY_FILE_LOCAL_NAMES kTarget kModule kLogTarget)
function(bf_unity_file_local_names target)
  set(before "#define BF_UNITY_PASTE2(a, b) a##_##b\n#define BF_UNITY_PASTE(a, b) BF_UNITY_PASTE2(a, b)")
  set(after "")
  foreach(local IN LISTS BF_UNITY_FILE_LOCAL_NAMES)
    string(APPEND before "\n#define ${local} BF_UNITY_PASTE(${local}, BF_UNITY_FILE_ID)")
    string(APPEND after "#undef ${local}\n")
  endforeach()
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD_UNIQUE_ID BF_UNITY_FILE_ID
    UNITY_BUILD_CODE_BEFORE_INCLUDE "${before}"
    UNITY_BUILD_CODE_AFTER_INCLUDE "${after}")
endfunction()

# bf_test_code(targets...): code that only the tests run (test programs and the fakes' own
# programs) compiles without optimisation instead of the build type's -O2: a unit compiles in
# about a seventh less time than at -Og, and the tests spend their time in the libraries they
# test, which keep the build type's level, as the program has it.
function(bf_test_code)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-O0>)
  endforeach()
endfunction()

# bf_fakes_http(): the loopback fakes' HTTP servers (tests/fakes), compiled once into a library
# that the test programs, the fakes' own programs and the benchmarks that serve a fake link,
# instead of in every unit that uses a fake: the HTTP library is the heaviest header they read.
function(bf_fakes_http)
  if(TARGET fakes_http)
    return()
  endif()
  set(dir "${PROJECT_SOURCE_DIR}/tests/fakes")
  add_library(fakes_http STATIC "${dir}/http_server.cpp" "${dir}/fake_storage.cpp")
  target_include_directories(fakes_http PUBLIC "${PROJECT_SOURCE_DIR}/tests" "${BF_SRC_ROOT}")
  target_link_libraries(fakes_http PUBLIC base_crypto PkgConfig::HTTPLIB Threads::Threads)
  bf_test_code(fakes_http)
endfunction()

# bf_tests(LIBS targets... [EXTRA_SOURCES files...] [TEST_PROPERTIES name value...]
#          [OWN_UNIT files...] [OWN_PROGRAMS folders...] [NO_UNITY])
# One test program per area and label: every *_test.cpp of the current folder and of all its
# subfolders (but those named in OWN_PROGRAMS, which call bf_tests themselves) becomes part of
#   *_ui_test.cpp          -> label "ui"
#   *_integration_test.cpp -> label "integration"
#   any other *_test.cpp   -> label "unit"
# The program is named after the area's path under tests/ (test_desktop_unit). A few programs
# with many files each build faster than one per folder: each unit of a test program spends
# most of its compile time on the same headers (the test framework, the fakes, the standard
# library), and fuller units parse them fewer times. TEST_PROPERTIES are set on every test
# found in it (a fixture it needs, say). Files, LIBS and the programs' settings are the
# area's; a subfolder's CMakeLists.txt adds its own to the area's programs through
# bf_test_program().
# A program compiles its files together, up to eight in one unit, in the order of their paths.
# Files that share names with another file of their program (helpers in an anonymous
# namespace, say) are listed in OWN_UNIT (paths from the current folder) and compile alone;
# NO_UNITY keeps a whole area's programs file by file.
function(bf_tests)
  cmake_parse_arguments(ARG "NO_UNITY" "" "LIBS;EXTRA_SOURCES;TEST_PROPERTIES;OWN_UNIT;OWN_PROGRAMS"
                        ${ARGN})
  file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
  if(DEFINED BF_TEST_AREA AND NOT rel IN_LIST BF_TEST_OWN_PROGRAMS)
    message(FATAL_ERROR "tests/${rel}: its files are already part of the programs of "
                        "tests/${BF_TEST_AREA_DIR}; add what they need there (or through "
                        "bf_test_program()) instead of calling bf_tests here")
  endif()
  foreach(file IN LISTS ARG_OWN_UNIT)
    set_source_files_properties(${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  file(GLOB_RECURSE all_tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  set(own_programs "")
  foreach(folder IN LISTS ARG_OWN_PROGRAMS)
    list(FILTER all_tests EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
    list(APPEND own_programs "${rel}/${folder}")
  endforeach()
  list(SORT all_tests)
  string(REPLACE "/" "_" stem "${rel}")
  set(ui_tests ${all_tests})
  list(FILTER ui_tests INCLUDE REGEX "_ui_test\\.cpp$")
  set(integration_tests ${all_tests})
  list(FILTER integration_tests INCLUDE REGEX "_integration_test\\.cpp$")
  set(unit_tests ${all_tests})
  list(FILTER unit_tests EXCLUDE REGEX "_(ui|integration)_test\\.cpp$")
  foreach(label unit integration ui)
    set(files ${${label}_tests})
    if(NOT files)
      continue()
    endif()
    set(target "test_${stem}_${label}")
    add_executable(${target} ${files} ${ARG_EXTRA_SOURCES})
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${BF_SRC_ROOT}")
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} fakes_http GTest::gtest GTest::gmock
                          GTest::gtest_main)
    # Files find what lies beside them from the root of tests/, wherever their program is.
    target_compile_definitions(${target} PRIVATE
      BF_TESTS_DIR="${PROJECT_SOURCE_DIR}/tests"
      BF_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
    bf_test_code(${target})
    if(NOT ARG_NO_UNITY)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
      # As for the libraries' units (bf_unity_units): a test's class may derive from a fixture
      # of its file's anonymous namespace.
      target_compile_options(${target} PRIVATE
        $<$<CXX_COMPILER_ID:GNU>:$<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>>)
    endif()
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS ${label} ${ARG_TEST_PROPERTIES}
      DISCOVERY_TIMEOUT 300)
  endforeach()
  # The subfolders see which area they belong to.
  set(BF_TEST_AREA "${stem}" PARENT_SCOPE)
  set(BF_TEST_AREA_DIR "${rel}" PARENT_SCOPE)
  set(BF_TEST_OWN_PROGRAMS ${own_programs} PARENT_SCOPE)
endfunction()

# bf_test_program(VAR LABEL): in an area's folder or a subfolder of it, the name of the area's
# program for LABEL (unit, integration or ui), or "" when the area has no files of that label.
function(bf_test_program var label)
  set(target "test_${BF_TEST_AREA}_${label}")
  if(NOT DEFINED BF_TEST_AREA OR NOT TARGET ${target})
    set(target "")
  endif()
  set(${var} "${target}" PARENT_SCOPE)
endfunction()

# Adds every immediate subfolder of the current folder that has a CMakeLists.txt.
function(bf_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
      add_subdirectory("${child}")
    endif()
  endforeach()
endfunction()

# bf_fuzz_target(NAME SOURCES files... LIBS targets...)
# A libFuzzer target (built only with -DBF_FUZZ=ON and clang; scripts/fuzz builds and runs it):
# the sources define LLVMFuzzerTestOneInput, which the fuzzer calls in a loop in one process.
function(bf_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT BF_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${BF_SRC_ROOT}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# bf_compiles_toml(targets...): the targets compile toml++'s inline parser (used header-only).
# toml++ 3.3 marks a branch of its Unicode whitespace test unreachable that every code point from
# U+00A1 to U+0499 (and two further ranges) takes, so ASan/UBSan stops at the first "é" in a
# string. The compiled test answers false there, as intended (checked for every code point when
# the fuzz build left the same check out).
# Only these targets leave the check out; the rest of the code keeps it.
function(bf_compiles_toml)
  if(NOT BF_SANITIZE)
    return()
  endif()
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE -fno-sanitize=unreachable)
  endforeach()
endfunction()
