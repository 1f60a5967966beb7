# The sound clips: made at build time by our own generator, so that the game
# carries no recorded sound, and the same bytes come out of every build.
#
# The generator runs on the build machine. A desktop build builds it as one
# of its targets; a cross build (the browser's) compiles its one source with
# the build machine's own compiler.
set(CLIPS_TOOL_SOURCE ${CMAKE_SOURCE_DIR}/tools/make_clips.cpp)
set(GAME_CLIP_FILES ${GAME_DIR}/zvuk.wav ${GAME_DIR}/tuk.wav)
if(CMAKE_CROSSCOMPILING)
  find_program(BUILD_MACHINE_CXX NAMES c++ g++ clang++ REQUIRED
    DOC "The build machine's C++ compiler, for the tools that run during the build")
  set(MAKE_CLIPS ${CMAKE_BINARY_DIR}/tools/make_clips)
  add_custom_command(OUTPUT ${MAKE_CLIPS}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tools
    COMMAND ${BUILD_MACHINE_CXX} -std=c++20 -O2 -Wall -Wextra -o ${MAKE_CLIPS} ${CLIPS_TOOL_SOURCE}
    DEPENDS ${CLIPS_TOOL_SOURCE}
    COMMENT "Clip generator, for the build machine")
  set(MAKE_CLIPS_DEPENDS ${MAKE_CLIPS})
else()
  add_executable(make_clips ${CLIPS_TOOL_SOURCE})
  set_target_properties(make_clips PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
  set(MAKE_CLIPS make_clips)
  set(MAKE_CLIPS_DEPENDS make_clips)
endif()
add_custom_command(OUTPUT ${GAME_CLIP_FILES}
  COMMAND ${MAKE_CLIPS} ${GAME_DIR}
  DEPENDS ${MAKE_CLIPS_DEPENDS}
  COMMENT "Clips zvuk.wav and tuk.wav")
add_custom_target(game_clips ALL DEPENDS ${GAME_CLIP_FILES})
