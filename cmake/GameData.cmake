# Everything the game reads at run time goes into the game folder beside the
# executable; the game reads it from its current directory.
include(${CMAKE_CURRENT_LIST_DIR}/Fonts.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Clips.cmake)
