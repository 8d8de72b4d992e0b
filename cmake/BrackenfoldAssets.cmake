# bf_embed_assets(TARGET name DIR folder NAMESPACE ns SYMBOL symbol [DEPENDS files...])
# Compresses every file under DIR into a generated source (in the build folder) defining
# `const webview::EmbeddedAssetTable ns::symbol`, built as the static library TARGET.
# A missing DIR gives an empty table. A DIR that another build step fills names that step's
# output in DEPENDS; otherwise the files found under DIR at configure time are the inputs.
function(bf_embed_assets)
  cmake_parse_arguments(ARG "" "TARGET;DIR;NAMESPACE;SYMBOL" "DEPENDS" ${ARGN})
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET}.cpp")
  if(ARG_DEPENDS)
    set(inputs ${ARG_DEPENDS})
  else()
    file(GLOB_RECURSE inputs CONFIGURE_DEPENDS "${ARG_DIR}/*")
  endif()
  add_custom_command(
    OUTPUT "${out}"
    COMMAND bf_embed_assets "${ARG_DIR}" "${out}" "${ARG_NAMESPACE}" "${ARG_SYMBOL}"
    DEPENDS bf_embed_assets ${inputs}
    COMMENT "Embedding ${ARG_DIR}"
    VERBATIM)
  add_library(${ARG_TARGET} STATIC "${out}")
  target_link_libraries(${ARG_TARGET} PUBLIC webview)
endfunction()
