# The Debian package, made by CPack from an install in Debian's layout for
# games (see Install.cmake): `cpack` in the build folder writes it into
# cpack/ there; scripts/package makes the build and moves the .deb out.
set(PACKAGE_REVISION 1)
set(PACKAGE_FULL_VERSION ${PROJECT_VERSION}-${PACKAGE_REVISION})
set(PACKAGE_MAINTAINER "The Pulvaneta developers <developers@pulvaneta.net>")
set(DEBIAN_DIR ${CMAKE_BINARY_DIR}/debian)

# Debian wants the manual page and the changelog compressed without a time
# stamp, at the highest level.
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${DEBIAN_DIR}/pulvaneta.6.gz
  COMMAND ${GZIP} -9nc ${DESKTOP_DIR}/pulvaneta.6 > ${DEBIAN_DIR}/pulvaneta.6.gz
  DEPENDS ${DESKTOP_DIR}/pulvaneta.6)

execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C date -R -u -d "${RELEASE_DATE} 12:00"
  OUTPUT_VARIABLE CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_SOURCE_DIR}/data/debian/changelog.in ${DEBIAN_DIR}/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${DEBIAN_DIR}/changelog.Debian.gz
  COMMAND ${GZIP} -9nc ${DEBIAN_DIR}/changelog.Debian > ${DEBIAN_DIR}/changelog.Debian.gz
  DEPENDS ${DEBIAN_DIR}/changelog.Debian)
add_custom_target(package_docs ALL DEPENDS ${DEBIAN_DIR}/pulvaneta.6.gz ${DEBIAN_DIR}/changelog.Debian.gz)

# The machine-readable copyright: the project's licence, from LICENSE.
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE COPYRIGHT_LINE REGEX "^Copyright")
string(REGEX REPLACE "^Copyright \\(c\\) " "" COPYRIGHT_LINE "${COPYRIGHT_LINE}")
file(READ ${CMAKE_SOURCE_DIR}/LICENSE license_text)
string(REGEX MATCH "Permission is hereby granted.*SOFTWARE\\.\n" EXPAT_TEXT "${license_text}")
string(REGEX REPLACE "\n$" "" EXPAT_TEXT "${EXPAT_TEXT}")
string(REGEX REPLACE "\n\n" "\n.\n" EXPAT_TEXT "${EXPAT_TEXT}")
string(REPLACE "\n" "\n " EXPAT_TEXT " ${EXPAT_TEXT}")
configure_file(${CMAKE_SOURCE_DIR}/data/debian/copyright.in ${DEBIAN_DIR}/copyright @ONLY)

install(FILES ${DEBIAN_DIR}/pulvaneta.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/data/debian/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME pulvaneta)
install(FILES ${DEBIAN_DIR}/changelog.Debian.gz ${DEBIAN_DIR}/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Stripped as Debian strips executables: the symbols and debugging sections,
# and the compilers' notes, which nothing reads.
install(CODE "execute_process(COMMAND ${CMAKE_STRIP} --remove-section=.comment --remove-section=.note
  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${EXECUTABLE_INSTALL_DIR}/pulvaneta\"
  COMMAND_ERROR_IS_FATAL ANY)")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pulvaneta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${PACKAGE_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/cpack)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL is opened at run time (hosts/desktop/sdl_library.h), so the executable names it
# nowhere for the shared-library scan: the dependency is written here, at the
# version that has every function the game asks for (SDL_ResetHint: 2.24).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "hershey-fonts-data, libsdl2-2.0-0 (>= 2.24)")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sliding-tile puzzle with 88 numbered tiles")
set(CPACK_PACKAGE_DESCRIPTION
  "Pulvaneta is a sliding-tile puzzle from the DOS days, ported faithfully to
today's desktops: the same 640 x 480 screen in 16 colours, the same texts,
sounds, exit codes and quirks, in a window that scales with the screen.

The board holds 88 numbered tiles in a grid of 8 columns by 11 rows. Press a
tile next to the empty cell and it slides in with a click of the speaker.
The game saves nothing and never declares the puzzle solved.")
include(CPack)
