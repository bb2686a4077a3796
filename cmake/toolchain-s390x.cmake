# Cross build for Linux on 64-bit IBM Z, a big-endian machine (Debian: g++-s390x-linux-gnu), tests
# run under qemu-user (Debian: qemu-user) with the cross toolchain's libraries as the target's
# root.
#
#   cmake --workflow --preset s390x
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(RTL_CROSS_TRIPLE s390x-linux-gnu)
set(RTL_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-linux-qemu.cmake)
