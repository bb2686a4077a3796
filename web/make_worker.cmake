# Writes the site's service worker from web/service_worker.js: this release's files, each with its
# SHA-256, and the name of the cache that keeps them, made of the project's name, its version and
# a digest of all the files, so that a site rebuilt with any file changed is a new release to the
# browser. A file in the site folder that the release does not list (left there by an older
# build) is removed, so that the folder holds the release and nothing else.
#
#   cmake -DSITE=build/web/site -DFILES="index.html;pwcalc.js;..." -DNAME=pwcalc -DVERSION=0.2.0 \
#         -DTEMPLATE=service_worker.js -DOUTPUT=build/web/site/service_worker.js -P make_worker.cmake
cmake_minimum_required(VERSION 3.25)

set(entries "")
set(all "")
foreach(name IN LISTS FILES)
  file(SHA256 ${SITE}/${name} digest)
  list(APPEND entries "    {\"name\": \"${name}\", \"sha256\": \"${digest}\"}")
  string(APPEND all "${name} ${digest}\n")
endforeach()
string(SHA256 release "${all}")
string(SUBSTRING ${release} 0 12 release)
list(JOIN entries ",\n" entries)
set(RELEASE "{
  \"version\": \"${VERSION}\",
  \"cache\": \"${NAME}-${VERSION}-${release}\",
  \"prefix\": \"${NAME}-\",
  \"files\": [
${entries}
  ]
}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
get_filename_component(worker_name ${OUTPUT} NAME)
file(GLOB present RELATIVE ${SITE} ${SITE}/*)
foreach(name IN LISTS present)
  if(NOT IS_DIRECTORY ${SITE}/${name} AND NOT name IN_LIST FILES AND NOT name STREQUAL worker_name)
    file(REMOVE ${SITE}/${name})
  endif()
endforeach()
