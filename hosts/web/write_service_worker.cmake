# Writes the page's service worker from its template: the files it keeps
# offline, and a cache name made from a hash of their contents, so that each
# build gets a cache of its own.
# cmake -DTEMPLATE=sw.js -DOUTPUT=web/sw.js -DWEB_DIR=web -DFILES=a,b,c -P write_service_worker.cmake
string(REPLACE "," ";" files "${FILES}")
set(hashes "")
set(quoted "'./'")
foreach(file IN LISTS files)
  file(SHA256 "${WEB_DIR}/${file}" hash)
  string(APPEND hashes "${file} ${hash}\n")
  string(APPEND quoted ", '${file}'")
endforeach()
string(SHA256 build_hash "${hashes}")
string(SUBSTRING "${build_hash}" 0 16 BUILD_HASH)
set(PRECACHED_FILES "${quoted}")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
