# The software centre's screenshots (the start screen, the About box): the
# screens of two scripted games, as the desktop build shows them. The README
# shows the start screen from docs/screenshots/, which a test holds equal to
# these.
add_executable(make_screenshot ${CMAKE_SOURCE_DIR}/tools/make_screenshot.cpp)
target_link_libraries(make_screenshot PRIVATE pulvaneta_pc PNG::PNG)
set_target_properties(make_screenshot PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(SCREENSHOT_DIR ${CMAKE_BINARY_DIR}/screenshots)
set(SCREENSHOT_NAMES start about)
set(SCREENSHOT_FILES)
set(SCREENSHOT_COMMANDS)
foreach(name IN LISTS SCREENSHOT_NAMES)
  list(APPEND SCREENSHOT_FILES ${SCREENSHOT_DIR}/${name}.png)
  list(APPEND SCREENSHOT_COMMANDS
    COMMAND make_screenshot ${SCREENSHOT_DIR}/frames/${name}.idx ${SCREENSHOT_DIR}/${name}.png)
endforeach()
add_custom_command(OUTPUT ${SCREENSHOT_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SCREENSHOT_DIR}/frames
  COMMAND ${CMAKE_COMMAND} -E chdir ${GAME_DIR} $<TARGET_FILE:pulvaneta_frames> --games ${SCREENSHOT_DIR}/frames
  ${SCREENSHOT_COMMANDS}
  DEPENDS pulvaneta_frames make_screenshot game_fonts game_clips
  COMMENT "Screenshots")
add_custom_target(screenshots ALL DEPENDS ${SCREENSHOT_FILES})

add_test(NAME screenshots.committed
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/screenshots_test.sh ${SCREENSHOT_DIR}
    ${CMAKE_SOURCE_DIR}/docs/screenshots ${SCREENSHOT_NAMES})
