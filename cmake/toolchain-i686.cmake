# Cross build for Linux on 32-bit x86 (Debian: g++-i686-linux-gnu), tests run under qemu-user
# (Debian: qemu-user) with the cross toolchain's libraries as the target's root. A 32-bit target
# has no 128-bit integer type: the run-time's primitives take their standard C++ forms.
#
#   cmake --workflow --preset i686
set(CMAKE_SYSTEM_PROCESSOR i686)
set(RTL_CROSS_TRIPLE i686-linux-gnu)
set(RTL_CROSS_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-linux-qemu.cmake)
