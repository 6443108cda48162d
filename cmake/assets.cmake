# Where the assets go, and how an executable run in place finds them.
include(GNUInstallDirs)
set(ABISMO_INSTALL_ASSETSDIR ${CMAKE_INSTALL_DATADIR}/abismo/assets)
# The installed assets as seen from the installed executable ("../share/abismo/assets").
file(RELATIVE_PATH ABISMO_ASSETS_FROM_BINDIR /${CMAKE_INSTALL_BINDIR} /${ABISMO_INSTALL_ASSETSDIR})

# An `assets` link beside `target`'s executable in the build tree, to the source tree's assets:
# the game run from the build tree finds them as it would beside an unpacked archive.
function(abismo_assets_beside target)
  get_target_property(dir ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT dir)
    set(dir ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  file(MAKE_DIRECTORY ${dir})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/assets ${dir}/assets SYMBOLIC)
endfunction()
