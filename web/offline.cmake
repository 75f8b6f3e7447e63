# The page's files beside the compiled ones: the manifest and its icons, and the service worker,
# which is told the hash of each file it keeps and names its cache after all of them.
#   cmake -DSOURCE_DIR=web -DICONS_DIR=... -DPAGE_DIR=... -P offline.cmake
configure_file(${SOURCE_DIR}/manifest.json ${PAGE_DIR}/manifest.json COPYONLY)
foreach(picture icon-192 icon-512 icon-maskable-512 screenshot-title screenshot-winner)
  configure_file(${ICONS_DIR}/${picture}.png ${PAGE_DIR}/${picture}.png COPYONLY)
endforeach()
set(hashes "")
set(FILE_HASHES "")
# The screenshots are for the browser's installing alone, and are not kept.
foreach(file index.html index.js index.wasm manifest.json icon-192.png icon-512.png
             icon-maskable-512.png)
  file(SHA256 ${PAGE_DIR}/${file} hash)
  string(APPEND hashes "${file} ${hash}\n")
  # The page is kept under its folder's name, which is how it is asked for.
  set(name ${file})
  if(file STREQUAL "index.html")
    set(name "./")
  endif()
  if(FILE_HASHES)
    string(APPEND FILE_HASHES ", ")
  endif()
  string(APPEND FILE_HASHES "'${name}': '${hash}'")
endforeach()
string(SHA256 BUILD_HASH "${hashes}")
string(SUBSTRING ${BUILD_HASH} 0 16 BUILD_HASH)
configure_file(${SOURCE_DIR}/service_worker.js ${PAGE_DIR}/sw.js @ONLY)
