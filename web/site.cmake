# Writes the site's service worker: web/sw.js with @SITEVERSION@ replaced by
# a digest of every other file of the site, so that each build of changed
# files gets a service worker of its own (and a cache of its own).
#   cmake -DSITE=<site folder> -DWORKER=<web/sw.js> -P site.cmake
file(GLOB files RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(digests "")
foreach(f ${files})
  file(SHA256 ${SITE}/${f} d)
  string(APPEND digests "${f} ${d}\n")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 SITEVERSION)
configure_file(${WORKER} ${SITE}/sw.js @ONLY)
