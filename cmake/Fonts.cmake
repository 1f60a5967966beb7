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
copy_files(GAME_FONT_FILES FROM ${HERSHEY_DIR} TO ${GAME_DIR} FILES ${GAME_FONTS}
  MISSING ": install hershey-fonts-data")
set(game_font_licence)
copy_files(game_font_licence FROM ${CMAKE_SOURCE_DIR}/data TO ${GAME_DIR}
  FILES HERSHEY-FONTS.txt:HERSHEY-FONTS.txt)
add_custom_target(game_fonts ALL DEPENDS ${GAME_FONT_FILES} ${game_font_licence})
