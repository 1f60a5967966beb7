# copy_files(OUTPUTS FROM dir TO dir FILES source:target... [MISSING hint])
#
# Build steps that copy each FROM/source to TO/target, again whenever the
# source changes, and append the copies' paths to the list OUTPUTS, for a
# target to depend on. A source that does not exist stops the configuration,
# with the hint MISSING when given.
function(copy_files outputs)
  cmake_parse_arguments(PARSE_ARGV 1 COPY "" "FROM;TO;MISSING" "FILES")
  set(copies ${${outputs}})
  foreach(pair IN LISTS COPY_FILES)
    string(REPLACE ":" ";" parts "${pair}")
    list(GET parts 0 source)
    list(GET parts 1 target)
    if(NOT EXISTS ${COPY_FROM}/${source})
      message(FATAL_ERROR "${COPY_FROM}/${source} is missing${COPY_MISSING}")
    endif()
    add_custom_command(OUTPUT ${COPY_TO}/${target}
      COMMAND ${CMAKE_COMMAND} -E copy ${COPY_FROM}/${source} ${COPY_TO}/${target}
      DEPENDS ${COPY_FROM}/${source}
      COMMENT "Copying ${target}")
    list(APPEND copies ${COPY_TO}/${target})
  endforeach()
  set(${outputs} ${copies} PARENT_SCOPE)
endfunction()
