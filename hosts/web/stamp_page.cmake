# Writes the page's folder from the build's staged files: each file that the
# page names gets its content's hash in its name, so that a server may let
# browsers keep it for ever, and the names inside the files that name it
# follow; then the service worker, with a cache named after everything the
# folder holds, and gzip and brotli copies beside each file for servers that
# send them.
# cmake -DSTAGE=dir -DOUT=dir -DTEMPLATE=sw.js -DGZIP=gzip -DBROTLI=brotli -P stamp_page.cmake
# (-DCOMPRESS=OFF: no compressed copies)

cmake_minimum_required(VERSION 3.25)

# Named by content, each after the files it names.
set(hashed icon-192.png icon-512.png icon-maskable-512.png apple-touch-icon.png
    screenshot-start.png screenshot-about.png pulvaneta.wasm pulvaneta.js manifest.webmanifest)
# Found by their own names: the page, and the fonts' licence text.
set(named index.html HERSHEY-FONTS.txt)
# What the worker keeps from its install: what the page needs to start. The
# rest it keeps once the browser has fetched it.
set(precached index.html pulvaneta.js pulvaneta.wasm)
# Files whose text names other files.
set(naming_files pulvaneta.js manifest.webmanifest index.html)
# The cache through which the page hands the worker what it has downloaded,
# named in the page's script and the worker.
set(HANDED_CACHE pulvaneta-handed)

file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")

set(renames "")
# Puts FILE into the page's folder as TARGET, with the names it holds of
# files renamed so far changed to their new ones.
function(put file target)
  if(file IN_LIST naming_files)
    file(READ "${STAGE}/${file}" text)
    string(REPLACE "@HANDED_CACHE@" "${HANDED_CACHE}" text "${text}")
    foreach(pair IN LISTS renames)
      string(REPLACE "=" ";" names "${pair}")
      list(GET names 0 old)
      list(GET names 1 new)
      string(REPLACE "\"${old}\"" "\"${new}\"" text "${text}")
    endforeach()
    file(WRITE "${OUT}/${target}" "${text}")
  else()
    file(COPY_FILE "${STAGE}/${file}" "${OUT}/${target}")
  endif()
endfunction()

set(kept_list "")
set(hash_input "")
foreach(file IN LISTS hashed)
  put(${file} ${file})
  file(SHA256 "${OUT}/${file}" hash)
  string(SUBSTRING "${hash}" 0 12 short)
  string(REGEX REPLACE "^([^.]*)\\.(.*)$" "\\1.${short}.\\2" target "${file}")
  file(RENAME "${OUT}/${file}" "${OUT}/${target}")
  list(APPEND renames "${file}=${target}")
  set(name_of_${file} ${target})
  string(APPEND hash_input "${target}\n")
endforeach()
foreach(file IN LISTS named)
  put(${file} ${file})
  set(name_of_${file} ${file})
  file(SHA256 "${OUT}/${file}" hash)
  string(APPEND hash_input "${file} ${hash}\n")
endforeach()

# The worker: the page as './', the address it is opened by.
set(PRECACHED_FILES "")
foreach(file IN LISTS precached)
  set(name ${name_of_${file}})
  if(file STREQUAL "index.html")
    set(name "./")
  endif()
  string(APPEND PRECACHED_FILES "'${name}', ")
endforeach()
set(FOLDER_FILES "")
foreach(file IN LISTS hashed named)
  string(APPEND FOLDER_FILES "'${name_of_${file}}', ")
endforeach()
string(REGEX REPLACE ", $" "" PRECACHED_FILES "${PRECACHED_FILES}")
string(REGEX REPLACE ", $" "" FOLDER_FILES "${FOLDER_FILES}")
set(PAGE_SCRIPT ${name_of_pulvaneta.js})
string(SHA256 build_hash "${hash_input}")
string(SUBSTRING "${build_hash}" 0 16 BUILD_HASH)
configure_file("${TEMPLATE}" "${OUT}/sw.js" @ONLY)

# PNG files are compressed already.
if(DEFINED COMPRESS AND NOT COMPRESS)
  return()
endif()
file(GLOB written "${OUT}/*")
foreach(path IN LISTS written)
  if(path MATCHES "\\.png$")
    continue()
  endif()
  execute_process(COMMAND "${GZIP}" -9 -n -k -f "${path}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND "${BROTLI}" -q 11 -k -f "${path}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
