# Cross build for Linux aarch64 (Debian: g++-aarch64-linux-gnu), tests run under qemu-user
# (Debian: qemu-user) with the cross toolchain's libraries as the target's root.
#
#   cmake --workflow --preset aarch64
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(RTL_CROSS_TRIPLE aarch64-linux-gnu)
set(RTL_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-linux-qemu.cmake)
