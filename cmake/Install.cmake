# `cmake --install`, in one of two layouts:
# - a game folder (the default, for a build from source): the executable and
#   everything it reads together in lib/pulvaneta, the launcher in bin;
# - Debian's layout for games (PULVANETA_GAMES_LAYOUT, for the package): the
#   launcher in games, the executable private in lib/games/pulvaneta, its data
#   in share/games/pulvaneta with the fonts linked to hershey-fonts-data's
#   files, and no licence files: a distribution's own copyright file carries
#   them, and the fonts are the fonts package's.
# Both install the desktop entry, the icons, the software centre's entry and
# the manual page, and nothing else: the package's own files, compressing
# and stripping are the packaging's (packaging/debian). The launcher starts the game in its data folder, since the
# game reads its files from its current directory; it finds both folders
# relative to itself, so that any prefix works.
include(GNUInstallDirs)
option(PULVANETA_GAMES_LAYOUT "Install in Debian's layout for games" OFF)

if(PULVANETA_GAMES_LAYOUT)
  set(LAUNCHER_INSTALL_DIR games)
  set(EXECUTABLE_INSTALL_DIR lib/games/pulvaneta)
  set(DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/games/pulvaneta)
  set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
else()
  set(LAUNCHER_INSTALL_DIR ${CMAKE_INSTALL_BINDIR})
  set(EXECUTABLE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/pulvaneta)
  set(DATA_INSTALL_DIR ${EXECUTABLE_INSTALL_DIR})
endif()

install(TARGETS pulvaneta RUNTIME DESTINATION ${EXECUTABLE_INSTALL_DIR})
# Its own GL and EGL for Wayland, found beside it (hosts/desktop/drawless_egl.h).
install(TARGETS pulvaneta_drawless_gl pulvaneta_drawless_egl LIBRARY DESTINATION ${EXECUTABLE_INSTALL_DIR}/drawless-egl
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
if(PULVANETA_GAMES_LAYOUT)
  install(FILES ${GAME_CLIP_FILES} DESTINATION ${DATA_INSTALL_DIR})
  # Links to where the fonts' package puts them, relative, as Debian wants
  # links within /usr.
  set(FONT_LINK_DIR ${CMAKE_BINARY_DIR}/font-links)
  file(MAKE_DIRECTORY ${FONT_LINK_DIR})
  file(RELATIVE_PATH FONTS_FROM_DATA ${CMAKE_INSTALL_PREFIX}/${DATA_INSTALL_DIR} ${HERSHEY_DIR})
  foreach(pair IN LISTS GAME_FONTS)
    string(REPLACE ":" ";" parts "${pair}")
    list(GET parts 0 source)
    list(GET parts 1 target)
    file(CREATE_LINK ${FONTS_FROM_DATA}/${source} ${FONT_LINK_DIR}/${target} SYMBOLIC)
    install(FILES ${FONT_LINK_DIR}/${target} DESTINATION ${DATA_INSTALL_DIR})
  endforeach()
else()
  install(DIRECTORY ${GAME_DIR}/ DESTINATION ${DATA_INSTALL_DIR}
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    PATTERN pulvaneta EXCLUDE PATTERN drawless-egl EXCLUDE)
endif()

file(RELATIVE_PATH DATA_FROM_LAUNCHER /prefix/${LAUNCHER_INSTALL_DIR} /prefix/${DATA_INSTALL_DIR})
file(RELATIVE_PATH EXECUTABLE_FROM_LAUNCHER /prefix/${LAUNCHER_INSTALL_DIR}
  /prefix/${EXECUTABLE_INSTALL_DIR}/pulvaneta)
configure_file(${CMAKE_SOURCE_DIR}/data/desktop/pulvaneta.in ${CMAKE_BINARY_DIR}/launcher/pulvaneta @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/launcher/pulvaneta DESTINATION ${LAUNCHER_INSTALL_DIR})

install(FILES ${DESKTOP_DIR}/${APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${DESKTOP_DIR}/${APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${DESKTOP_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${APP_ID}.svg)

install(FILES ${DESKTOP_DIR}/pulvaneta.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
if(NOT PULVANETA_GAMES_LAYOUT)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/data/HERSHEY-FONTS.txt
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
