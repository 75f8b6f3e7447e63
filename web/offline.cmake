# The page's files beside the compiled ones: the manifest and its icons, and the service worker,
# whose cache is named after a hash of every file it keeps.
#   cmake -DSOURCE_DIR=web -DICONS_DIR=... -DPAGE_DIR=... -P offline.cmake
configure_file(${SOURCE_DIR}/manifest.json ${PAGE_DIR}/manifest.json COPYONLY)
foreach(size 192 512)
  configure_file(${ICONS_DIR}/icon-${size}.png ${PAGE_DIR}/icon-${size}.png COPYONLY)
endforeach()
set(hashes "")
foreach(file index.html index.js index.wasm manifest.json icon-192.png icon-512.png)
  file(SHA256 ${PAGE_DIR}/${file} hash)
  string(APPEND hashes "${file} ${hash}\n")
endforeach()
string(SHA256 BUILD_HASH "${hashes}")
string(SUBSTRING ${BUILD_HASH} 0 16 BUILD_HASH)
configure_file(${SOURCE_DIR}/service_worker.js ${PAGE_DIR}/sw.js @ONLY)
