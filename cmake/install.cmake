# `cmake --install`: the game where a desktop finds it. The executable finds its assets from its
# own folder (platform/files/asset_root.h), so the tree can be installed under any prefix.
install(TARGETS abismo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY assets/ DESTINATION ${ABISMO_INSTALL_ASSETSDIR}
        REGEX "/scenes/test$" EXCLUDE)  # the tests' own scenes
install(FILES packaging/abismo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/abismo.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
