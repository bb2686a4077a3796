# The common part of the Linux cross toolchain files (toolchain-aarch64.cmake and the others): a
# Debian cross compiler for RTL_CROSS_TRIPLE, the target's libraries and headers from
# /usr/RTL_CROSS_TRIPLE, and every test run under qemu-user (Debian: qemu-user) as RTL_CROSS_QEMU.
# The including file sets CMAKE_SYSTEM_PROCESSOR, RTL_CROSS_TRIPLE and RTL_CROSS_QEMU first.
set(CMAKE_SYSTEM_NAME Linux)

set(RTL_CROSS_ROOT /usr/${RTL_CROSS_TRIPLE})
set(CMAKE_C_COMPILER ${RTL_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${RTL_CROSS_TRIPLE}-g++)

# Libraries and headers come from the target's tree only, never the host's (the host's MPFR and
# GoogleTest are x86_64 builds); programs such as the emulator come from the host.
set(CMAKE_FIND_ROOT_PATH ${RTL_CROSS_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every test executable runs under qemu-user. The full path: the end-to-end driver starts the
# programs through the same command with posix_spawn, which does not search PATH.
find_program(RTL_QEMU_PROGRAM ${RTL_CROSS_QEMU} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${RTL_QEMU_PROGRAM} -L ${RTL_CROSS_ROOT})
