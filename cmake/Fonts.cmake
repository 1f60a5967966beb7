# The stroked fonts: Hershey faces from Debian's hershey-fonts-data, copied
# under the game's own names, with the acknowledgement their licence asks for.
# The graphics library (platform/text.cpp) opens them by these names.
set(HERSHEY_DIR /usr/share/hershey-fonts CACHE PATH "Folder of the Hershey .jhf fonts")
set(GAME_FONTS
  "rowmant.jhf:triplex.jhf"   # font 1, triplex: roman triplex
  "rowmans.jhf:small.jhf"     # font 2, small: roman simplex
  "futural.jhf:sans.jhf"      # font 3, sans serif: futura light (simplex)
  "scripts.jhf:script.jhf"    # font 5, script: script simplex
)
set(GAME_FONT_FILES)
foreach(pair IN LISTS GAME_FONTS)
  string(REPLACE ":" ";" parts "${pair}")
  list(GET parts 0 source)
  list(GET parts 1 target)
  if(NOT EXISTS ${HERSHEY_DIR}/${source})
    message(FATAL_ERROR "${HERSHEY_DIR}/${source} is missing: install hershey-fonts-data")
  endif()
  add_custom_command(OUTPUT ${GAME_DIR}/${target}
    COMMAND ${CMAKE_COMMAND} -E copy ${HERSHEY_DIR}/${source} ${GAME_DIR}/${target}
    DEPENDS ${HERSHEY_DIR}/${source}
    COMMENT "Font ${target}")
  list(APPEND GAME_FONT_FILES ${GAME_DIR}/${target})
endforeach()
add_custom_command(OUTPUT ${GAME_DIR}/HERSHEY-FONTS.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/HERSHEY-FONTS.txt ${GAME_DIR}/HERSHEY-FONTS.txt
  DEPENDS ${CMAKE_SOURCE_DIR}/data/HERSHEY-FONTS.txt)
add_custom_target(game_fonts ALL DEPENDS ${GAME_FONT_FILES} ${GAME_DIR}/HERSHEY-FONTS.txt)
