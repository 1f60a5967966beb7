# The page as an installable app that works offline: its manifest, its icons
# drawn from the desktop's icon, and a service worker that keeps every file
# of the page under a cache named after the build.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

set(WEB_ICON_SOURCE ${CMAKE_SOURCE_DIR}/data/desktop/pulvaneta.svg)
set(WEB_APP_FILES)
foreach(size IN ITEMS 192 512)
  set(icon ${PULVANETA_WEB_DIR}/icon-${size}.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${icon} ${WEB_ICON_SOURCE}
    DEPENDS ${WEB_ICON_SOURCE}
    COMMENT "Drawing the page's ${size} px icon")
  list(APPEND WEB_APP_FILES ${icon})
endforeach()

set(manifest ${PULVANETA_WEB_DIR}/manifest.webmanifest)
add_custom_command(OUTPUT ${manifest}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/host_web/manifest.webmanifest ${manifest}
  DEPENDS ${CMAKE_SOURCE_DIR}/host_web/manifest.webmanifest)
list(APPEND WEB_APP_FILES ${manifest})
add_custom_target(web_app_files DEPENDS ${WEB_APP_FILES})

# Everything the worker keeps, as the page's folder names them.
set(WEB_PRECACHED index.html pulvaneta.js pulvaneta.wasm manifest.webmanifest icon-192.png
    icon-512.png HERSHEY-FONTS.txt)
set(WEB_PRECACHED_PATHS)
foreach(file IN LISTS WEB_PRECACHED)
  list(APPEND WEB_PRECACHED_PATHS ${PULVANETA_WEB_DIR}/${file})
endforeach()
string(REPLACE ";" "," precached_list "${WEB_PRECACHED}")
set(service_worker ${PULVANETA_WEB_DIR}/sw.js)
add_custom_command(OUTPUT ${service_worker}
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${CMAKE_SOURCE_DIR}/host_web/sw.js -DOUTPUT=${service_worker}
          -DWEB_DIR=${PULVANETA_WEB_DIR} -DFILES=${precached_list}
          -P ${CMAKE_SOURCE_DIR}/cmake/WebServiceWorker.cmake
  DEPENDS pulvaneta_web ${WEB_PRECACHED_PATHS} ${CMAKE_SOURCE_DIR}/host_web/sw.js
          ${CMAKE_SOURCE_DIR}/cmake/WebServiceWorker.cmake
  COMMENT "Writing the page's service worker")
add_custom_target(web_service_worker ALL DEPENDS ${service_worker})
add_dependencies(web_service_worker web_app_files web_page)
