# The browser build: the program and the PC compiled to WebAssembly with the
# page's host, into a static folder that any file server can serve.
#
# The game's data files are made in this build's own game folder, as on the
# desktop, and packed into the module, so that the program reads them by
# name from its current directory.
set(PULVANETA_WEB_DIR ${CMAKE_SOURCE_DIR}/build/web
    CACHE PATH "Folder of the page: index.html and its files")

set(WEB_GAME_FILES ${GAME_FONT_FILES} ${GAME_CLIP_FILES})

# The program leaves through an exception that crosses its waits.
target_compile_options(pulvaneta_pc PUBLIC -fexceptions)

file(GLOB WEB_HOST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host_web/*.cpp)
add_executable(pulvaneta_web ${WEB_HOST_SOURCES})
target_link_libraries(pulvaneta_web PRIVATE pulvaneta_host_common pulvaneta_program)
set_target_properties(pulvaneta_web PROPERTIES
  OUTPUT_NAME pulvaneta
  SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${PULVANETA_WEB_DIR})

set(WEB_PAGE_SCRIPT ${CMAKE_SOURCE_DIR}/host_web/page.js)
set(WEB_EMBEDDED)
foreach(file IN LISTS WEB_GAME_FILES)
  get_filename_component(name ${file} NAME)
  list(APPEND WEB_EMBEDDED "SHELL:--embed-file ${file}@/${name}")
endforeach()
target_link_options(pulvaneta_web PRIVATE
  -fexceptions
  # Every blocking loop of the program sleeps through emscripten_sleep; its
  # waits nest deeper than the default unwind stack holds.
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=65536
  -sENVIRONMENT=web
  -sEXIT_RUNTIME=0
  # The page's test asks the key translation (WebKeyCodes) as the keyboard
  # handler does, with the strings put in the module's memory.
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=stringToUTF8
  "SHELL:--pre-js ${WEB_PAGE_SCRIPT}"
  ${WEB_EMBEDDED})
set_property(TARGET pulvaneta_web APPEND PROPERTY LINK_DEPENDS ${WEB_PAGE_SCRIPT} ${WEB_GAME_FILES})

# The page and the licence text of the fonts it carries.
set(WEB_STATIC_FILES)
foreach(pair IN ITEMS "host_web/index.html:index.html" "data/HERSHEY-FONTS.txt:HERSHEY-FONTS.txt")
  string(REPLACE ":" ";" parts "${pair}")
  list(GET parts 0 source)
  list(GET parts 1 target)
  add_custom_command(OUTPUT ${PULVANETA_WEB_DIR}/${target}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/${source} ${PULVANETA_WEB_DIR}/${target}
    DEPENDS ${CMAKE_SOURCE_DIR}/${source})
  list(APPEND WEB_STATIC_FILES ${PULVANETA_WEB_DIR}/${target})
endforeach()
add_custom_target(web_page ALL DEPENDS ${WEB_STATIC_FILES})
add_dependencies(pulvaneta_web web_page game_fonts game_clips)

include(cmake/WebApp.cmake)
