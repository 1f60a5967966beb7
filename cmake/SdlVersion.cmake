# The lowest SDL the desktop host runs on: the newest of the versions that
# brought the functions it opens (hosts/desktop/sdl_library.h and .cpp), as
# SDL's symbols file gives them. SDL is opened at run time, so no tool sees the
# dependency: the packaging writes it from sdl-depends in the build folder
# ("libsdl2-2.0-0 (>= 2.24.0)"). Where there is no symbols file (not Debian),
# nothing is written.
# dpkg tells where the symbols file of SDL's package for the architecture
# built for is (DEB_HOST_ARCH in a package build, cross builds too).
set(sdl_symbols_default)
find_program(DPKG_QUERY dpkg-query)
if(DPKG_QUERY)
  set(sdl_arch "$ENV{DEB_HOST_ARCH}")
  if(NOT sdl_arch)
    execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE sdl_arch
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  execute_process(COMMAND ${DPKG_QUERY} --control-path libsdl2-2.0-0:${sdl_arch} symbols
    OUTPUT_VARIABLE sdl_symbols_default OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
set(SDL_SYMBOLS_FILE "${sdl_symbols_default}" CACHE FILEPATH "SDL's dpkg symbols file")
set(SDL_DEPENDS_FILE ${CMAKE_BINARY_DIR}/sdl-depends)
set(sdl_sources ${CMAKE_SOURCE_DIR}/hosts/desktop/sdl_library.h ${CMAKE_SOURCE_DIR}/hosts/desktop/sdl_library.cpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sdl_sources})

if(NOT EXISTS "${SDL_SYMBOLS_FILE}")
  message(STATUS "No SDL symbols file: the lowest SDL version is not computed")
  file(REMOVE ${SDL_DEPENDS_FILE})
  return()
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SDL_SYMBOLS_FILE})

# The names: the list's X(Name) lines, and those found one by one.
set(sdl_functions)
foreach(source IN LISTS sdl_sources)
  file(READ ${source} text)
  string(REGEX MATCHALL "(^|\n) *(X|PULVANETA_SDL_FIND)\\([A-Za-z]+\\)" calls "${text}")
  foreach(call IN LISTS calls)
    string(REGEX REPLACE ".*\\(([A-Za-z]+)\\)" "\\1" name "${call}")
    if(NOT name STREQUAL "name")
      list(APPEND sdl_functions ${name})
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES sdl_functions)
if(NOT sdl_functions)
  message(FATAL_ERROR "No SDL function found in ${sdl_sources}")
endif()

file(STRINGS ${SDL_SYMBOLS_FILE} sdl_header REGEX "^[^ *]" LIMIT_COUNT 1)
string(REGEX REPLACE "^[^ ]+ ([^ ]+) .*" "\\1" sdl_package "${sdl_header}")
file(STRINGS ${SDL_SYMBOLS_FILE} sdl_symbols REGEX "^ SDL_[A-Za-z0-9_]+@Base ")
set(sdl_lowest 0)
foreach(name IN LISTS sdl_functions)
  set(entry ${sdl_symbols})
  list(FILTER entry INCLUDE REGEX "^ SDL_${name}@Base ")
  if(NOT entry)
    message(FATAL_ERROR "SDL_${name} is not in ${SDL_SYMBOLS_FILE}: this SDL does not have it")
  endif()
  string(REGEX REPLACE "^ [^ ]+ ([^ ]+).*" "\\1" version "${entry}")
  string(REGEX MATCH "^[0-9.]+" numeric "${version}")
  if(numeric VERSION_GREATER sdl_lowest)
    set(sdl_lowest ${numeric})
  endif()
endforeach()
list(LENGTH sdl_functions sdl_count)
message(STATUS "The ${sdl_count} SDL functions opened need ${sdl_package} ${sdl_lowest}")
file(WRITE ${SDL_DEPENDS_FILE} "${sdl_package} (>= ${sdl_lowest})\n")
