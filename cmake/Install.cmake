# `cmake --install`: the game folder with everything it reads, a launcher that
# starts the game from there, a desktop entry with its icon, and the licences.
include(GNUInstallDirs)
set(GAME_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/pulvaneta)

install(TARGETS pulvaneta RUNTIME DESTINATION ${GAME_INSTALL_DIR})
install(DIRECTORY ${GAME_DIR}/ DESTINATION ${GAME_INSTALL_DIR}
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  PATTERN pulvaneta EXCLUDE)

# The launcher: the game reads its files from its current directory. It finds
# the game folder relative to itself, so that any install prefix works.
file(RELATIVE_PATH GAME_FROM_LAUNCHER /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${GAME_INSTALL_DIR})
configure_file(${CMAKE_SOURCE_DIR}/data/desktop/pulvaneta.in ${CMAKE_BINARY_DIR}/launcher/pulvaneta @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/launcher/pulvaneta DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/pulvaneta.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/pulvaneta.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/data/HERSHEY-FONTS.txt
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
