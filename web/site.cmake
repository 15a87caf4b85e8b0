# Writes the site's service worker: web/sw.js with @SITEFILES@ replaced by
# the site's files (the list web.cmake holds), each as NAME=DIGEST (its
# SHA-256) between spaces, and @SITEVERSION@ by a digest of them all, so
# that each build of changed files gets a service worker of its own (and a
# cache of its own), which knows each file it keeps by its contents.
#   cmake -DSITE=<site folder> -DFILES=<name,name,...> -DWORKER=<web/sw.js> -P site.cmake
string(REPLACE "," ";" files "${FILES}")
set(digests "")
set(entries "")
foreach(f ${files})
  file(SHA256 ${SITE}/${f} d)
  string(APPEND digests "${f} ${d}\n")
  list(APPEND entries "${f}=${d}")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 SITEVERSION)
list(JOIN entries " " SITEFILES)
configure_file(${WORKER} ${SITE}/sw.js @ONLY)
