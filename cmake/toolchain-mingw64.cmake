# Cross build for Windows x86_64 with mingw-w64 (Debian: g++-mingw-w64-x86-64), tests run under
# Wine (Debian: wine64) through cmake/wine-run.sh.
#
#   cmake --workflow --preset windows
#
# The programs are linked statically, so they need no DLL beyond the system's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RTL_MINGW_TRIPLE x86_64-w64-mingw32)
# The "posix" threading flavour: GCC 12's "win32" flavour has no std::thread or std::mutex.
set(CMAKE_C_COMPILER ${RTL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RTL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${RTL_MINGW_TRIPLE}-windres)

# Libraries and headers come from the target's tree only, never the host's (the host's MPFR and
# GoogleTest are Linux x86_64 builds); programs such as the emulator come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${RTL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Every test executable runs under Wine, in a Wine prefix of this build's own.
set(RTL_WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
set(RTL_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(CMAKE_CROSSCOMPILING_EMULATOR ${RTL_WINE_RUN} ${RTL_WINE_PREFIX})
