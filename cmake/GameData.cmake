# Everything the game reads at run time goes into the game folder beside the
# executable; the game reads it from its current directory. The browser build
# makes the same folder and packs it into the page.
include(${CMAKE_CURRENT_LIST_DIR}/Fonts.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Clips.cmake)
