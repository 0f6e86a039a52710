# 64-bit ARM (Raspberry Pi OS and Debian arm64), with Debian's
# g++-aarch64-linux-gnu; its programs run here under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(KESTRL_CROSS_TRIPLE aarch64-linux-gnu)
set(KESTRL_CROSS_EMULATOR qemu-aarch64)
set(KESTRL_DEB_ARCHITECTURE arm64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
