# Cross build for Linux aarch64 (Debian: g++-aarch64-linux-gnu), tests run under qemu-user
# (Debian: qemu-user) with the cross toolchain's libraries as the target's root.
#
#   cmake --workflow --preset aarch64
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(RTL_AARCH64_TRIPLE aarch64-linux-gnu)
set(RTL_AARCH64_ROOT /usr/${RTL_AARCH64_TRIPLE})
set(CMAKE_C_COMPILER ${RTL_AARCH64_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${RTL_AARCH64_TRIPLE}-g++)

# Libraries and headers come from the target's tree only, never the host's (the host's MPFR and
# GoogleTest are x86_64 builds); programs such as the emulator come from the host.
set(CMAKE_FIND_ROOT_PATH ${RTL_AARCH64_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every test executable runs under qemu-user. The full path: the end-to-end driver starts the
# programs through the same command with posix_spawn, which does not search PATH.
find_program(RTL_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${RTL_QEMU_AARCH64} -L ${RTL_AARCH64_ROOT})
