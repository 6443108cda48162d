# The game as a web page: build-web/abismo.html, .js and .wasm beside abismo.data, the asset tree
# packed at /assets, where the game looks for it beside its executable (the page's root).
# Exceptions are caught (the loaders report bad files by them); the memory grows with the level.
set_target_properties(abismo PROPERTIES SUFFIX .html RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
set(ABISMO_WEB_ASSETS ${PROJECT_SOURCE_DIR}/assets)
file(GLOB_RECURSE _web_assets CONFIGURE_DEPENDS ${ABISMO_WEB_ASSETS}/*)
list(FILTER _web_assets EXCLUDE REGEX "/scenes/test/")
set_property(TARGET abismo APPEND PROPERTY LINK_DEPENDS ${_web_assets})
target_link_options(abismo PRIVATE
  "SHELL:--preload-file ${ABISMO_WEB_ASSETS}@/assets"
  "SHELL:--exclude-file ${ABISMO_WEB_ASSETS}/scenes/test"  # the tests' own scenes
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sMINIFY_HTML=0)  # Debian's emcc calls its HTML minifier with a broken command line
