# Writes the site's service worker: web/sw.js with @SITEFILES@ replaced by
# the names of the site's files (the list web.cmake holds, between spaces)
# and @SITEVERSION@ by a digest of those files, so that each build of
# changed files gets a service worker of its own (and a cache of its own).
#   cmake -DSITE=<site folder> -DFILES=<name,name,...> -DWORKER=<web/sw.js> -P site.cmake
string(REPLACE "," ";" files "${FILES}")
set(digests "")
foreach(f ${files})
  file(SHA256 ${SITE}/${f} d)
  string(APPEND digests "${f} ${d}\n")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 SITEVERSION)
list(JOIN files " " SITEFILES)
configure_file(${WORKER} ${SITE}/sw.js @ONLY)
