# bf_embed_texts(TARGET target DIR folder)
# Turns every file under DIR that is not C++ into "<rel>.inc" under the build's generated folder:
# the file's bytes as a list for an array initialiser, regenerated whenever the file changes.
# TARGET's sources include them by their path from src/ ("desktop/.../SKILL.md.inc"), so that
# texts a program carries stay plain files in the source tree, readable and checkable as such.
set(BF_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")

function(bf_embed_texts)
  cmake_parse_arguments(ARG "" "TARGET;DIR" "" ${ARGN})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE "${ARG_DIR}" "${ARG_DIR}/*")
  file(RELATIVE_PATH from_src "${PROJECT_SOURCE_DIR}/src" "${ARG_DIR}")
  set(outputs)
  foreach(rel IN LISTS files)
    if(rel MATCHES "\\.(cpp|hpp|txt)$")
      continue()
    endif()
    set(out "${BF_GENERATED_DIR}/${from_src}/${rel}.inc")
    add_custom_command(
      OUTPUT "${out}"
      COMMAND "${CMAKE_COMMAND}" "-DIN=${ARG_DIR}/${rel}" "-DOUT=${out}" -P
              "${PROJECT_SOURCE_DIR}/cmake/embed_text.cmake"
      DEPENDS "${ARG_DIR}/${rel}" "${PROJECT_SOURCE_DIR}/cmake/embed_text.cmake"
      COMMENT "Embedding ${from_src}/${rel}"
      VERBATIM)
    list(APPEND outputs "${out}")
  endforeach()
  target_sources(${ARG_TARGET} PRIVATE ${outputs})
  target_include_directories(${ARG_TARGET} PRIVATE "${BF_GENERATED_DIR}")
endfunction()
