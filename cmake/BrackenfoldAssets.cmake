# bf_embed_assets(TARGET name DIR folder NAMESPACE ns SYMBOL symbol)
# Compresses every file under DIR into a generated source (in the build folder) defining
# `const webview::EmbeddedAssetTable ns::symbol`, built as the static library TARGET.
# A missing DIR gives an empty table.
function(bf_embed_assets)
  cmake_parse_arguments(ARG "" "TARGET;DIR;NAMESPACE;SYMBOL" "" ${ARGN})
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${ARG_TARGET}.cpp")
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS "${ARG_DIR}/*")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND bf_embed_assets "${ARG_DIR}" "${out}" "${ARG_NAMESPACE}" "${ARG_SYMBOL}"
    DEPENDS bf_embed_assets ${inputs}
    COMMENT "Embedding ${ARG_DIR}"
    VERBATIM)
  add_library(${ARG_TARGET} STATIC "${out}")
  target_link_libraries(${ARG_TARGET} PUBLIC webview)
endfunction()
