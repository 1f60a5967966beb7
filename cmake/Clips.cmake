# The sound clips: made at build time by our own generator, so that the game
# carries no recorded sound, and the same bytes come out of every build.
add_executable(make_clips ${CMAKE_SOURCE_DIR}/tools/make_clips.cpp)
set_target_properties(make_clips PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
set(GAME_CLIP_FILES ${GAME_DIR}/zvuk.wav ${GAME_DIR}/tuk.wav)
add_custom_command(OUTPUT ${GAME_CLIP_FILES}
  COMMAND make_clips ${GAME_DIR}
  DEPENDS make_clips
  COMMENT "Clips zvuk.wav and tuk.wav")
add_custom_target(game_clips ALL DEPENDS ${GAME_CLIP_FILES})
add_dependencies(pulvaneta game_clips)
