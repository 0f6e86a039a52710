# 32-bit ARM with hardware floating point (Raspberry Pi OS armhf), with
# Debian's g++-arm-linux-gnueabihf; its programs run here under qemu-user.
# The build gives 32-bit targets 64-bit file offsets and time
# (CMakeLists.txt), which the host layer checks.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(KESTRL_CROSS_TRIPLE arm-linux-gnueabihf)
set(KESTRL_CROSS_EMULATOR qemu-arm)
set(KESTRL_DEB_ARCHITECTURE armhf)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
