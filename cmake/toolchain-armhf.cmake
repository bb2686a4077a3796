# Cross build for Linux on 32-bit ARM, hard-float ABI (Debian: g++-arm-linux-gnueabihf), tests run
# under qemu-user (Debian: qemu-user) with the cross toolchain's libraries as the target's root. A
# 32-bit target has no 128-bit integer type: the run-time's primitives take their standard C++
# forms.
#
#   cmake --workflow --preset armhf
set(CMAKE_SYSTEM_PROCESSOR arm)
set(RTL_CROSS_TRIPLE arm-linux-gnueabihf)
set(RTL_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-linux-qemu.cmake)
