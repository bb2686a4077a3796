# Lays out the npm package of the WebAssembly build in STAGE and packs it with npm pack into
# OUTPUT_DIR (NAME-VERSION.tgz):
#
#   cmake -DNPM=npm -DPROGRAMS="pwcalc;costab" -DPROGRAM_DIR=<dir of the .js> \
#         -DSOURCE_DIR=<source tree> -DPACKAGE_JSON=<package.json> -DSTAGE=<dir> \
#         -DOUTPUT_DIR=<dir> -P make_package.cmake
#
# Each program is its .js with a "#!/usr/bin/env node" line before it, the command that npm links
# into bin. Every file gets its permissions here, not from the umask: npm pack keeps a file's
# mode, and gives every entry the same time of its own.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/man)
foreach(program IN LISTS PROGRAMS)
  file(READ ${PROGRAM_DIR}/${program}.js code)
  file(WRITE ${STAGE}/${program}.js "#!/usr/bin/env node\n${code}")
  file(CHMOD ${STAGE}/${program}.js PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
             GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  file(COPY_FILE ${SOURCE_DIR}/docs/man/${program}.1 ${STAGE}/man/${program}.1)
endforeach()
file(COPY_FILE ${SOURCE_DIR}/npm/README.md ${STAGE}/README.md)
file(COPY_FILE ${SOURCE_DIR}/LICENSE ${STAGE}/LICENSE)
file(COPY_FILE ${PACKAGE_JSON} ${STAGE}/package.json)
file(GLOB_RECURSE data LIST_DIRECTORIES false ${STAGE}/*)
list(FILTER data EXCLUDE REGEX "\\.js$")
file(CHMOD ${data} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# npm keeps its cache and logs in the build tree, and runs no script of the package's.
execute_process(
  COMMAND ${NPM} pack --pack-destination ${OUTPUT_DIR} --ignore-scripts --cache ${STAGE}.cache
  WORKING_DIRECTORY ${STAGE}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "npm pack failed in ${STAGE}: ${result}")
endif()
