# Build for WebAssembly (wasm32) with Debian's Emscripten (Debian: emscripten, nodejs): the two
# programs for the web page (web/), and the whole suite run under Node.js.
#
#   cmake --workflow --preset web
#
# Debian's Emscripten runs its JavaScript tools with Node.js and finds their modules (acorn) in
# Debian's own Node module folder only when NODE_PATH names it; every compile and link of this
# build runs with it set.
set(RTL_WEB_NODE_PATH /usr/share/nodejs CACHE PATH "Where Emscripten's tools find acorn")
find_program(RTL_NODE node REQUIRED)
# Every test executable runs under Node.js (cmake/node-run.sh); the end-to-end driver, built for
# the build machine, starts the programs through the same command.
set(RTL_NODE_RUN ${CMAKE_CURRENT_LIST_DIR}/node-run.sh)
set(CMAKE_CROSSCOMPILING_EMULATOR ${RTL_NODE_RUN})
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${RTL_WEB_NODE_PATH})
set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${RTL_WEB_NODE_PATH})
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${RTL_WEB_NODE_PATH})
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${RTL_WEB_NODE_PATH})

# The run-time layer reports its failures as C++ exceptions, which Emscripten catches only when
# built for it. Every program is one .js file with its WebAssembly inside (SINGLE_FILE): it is then
# loaded without fetch, from a page, from a file:// page and under Node.js alike, and a copy of it
# runs on its own.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions -sALLOW_MEMORY_GROWTH=1 -sSINGLE_FILE=1")
