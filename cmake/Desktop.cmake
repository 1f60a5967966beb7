# What a desktop shows of the game: its icon in every size the hicolor theme
# asks for (and on the window), the desktop entry, the software centre's
# entry and the manual page, all under one application id.
set(APP_ID net.pulvaneta.pulvaneta)
# The window's X11 class, which the desktop entry names as StartupWMClass.
set(WINDOW_CLASS pulvaneta)
set(PROJECT_HOMEPAGE https://pulvaneta.net/)
set(RELEASE_DATE 2026-12-23)
set(DESKTOP_DIR ${CMAKE_BINARY_DIR}/desktop)

# The icons: PNGs drawn from the SVG, whose edges fall on whole pixels at 16
# and its multiples.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(ICON_SVG ${CMAKE_SOURCE_DIR}/data/desktop/pulvaneta.svg)
set(ICON_SIZES 16 24 32 48 64 128 256 512)
set(WINDOW_ICON_SIZE 64)
set(ICON_PNGS)
foreach(size IN LISTS ICON_SIZES)
  set(png ${DESKTOP_DIR}/icons/${size}x${size}/apps/${APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DESKTOP_DIR}/icons/${size}x${size}/apps
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${ICON_SVG}
    DEPENDS ${ICON_SVG}
    COMMENT "Icon ${size}x${size}")
  list(APPEND ICON_PNGS ${png})
endforeach()
add_custom_target(icons ALL DEPENDS ${ICON_PNGS})

# libpng, for the window's icon and the screenshots.
find_package(PNG REQUIRED)

# The window carries the icon of this size (the desktop host embeds it).
set(WINDOW_ICON_PNG ${DESKTOP_DIR}/icons/${WINDOW_ICON_SIZE}x${WINDOW_ICON_SIZE}/apps/${APP_ID}.png)

# The desktop entry, the AppStream metainfo and the manual page.
configure_file(${CMAKE_SOURCE_DIR}/data/desktop/pulvaneta.desktop.in ${DESKTOP_DIR}/${APP_ID}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/data/desktop/pulvaneta.metainfo.xml.in
  ${DESKTOP_DIR}/${APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/data/pulvaneta.6.in ${DESKTOP_DIR}/pulvaneta.6 @ONLY)
