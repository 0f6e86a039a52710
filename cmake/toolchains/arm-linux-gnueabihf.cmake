# 32-bit ARM with hardware floating point (Raspberry Pi OS armhf), with
# Debian's cross compiler (g++-arm-linux-gnueabihf); programs built for it
# run here under qemu-user. The build gives 32-bit targets 64-bit file
# offsets and time (CMakeLists.txt), which the host layer checks.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Every program is linked statically, so the emulator needs no sysroot (whose
# prefix would also hide the machine's own root from the programs).
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(KESTRL_STATIC ON CACHE BOOL "")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)
set(KESTRL_DEB_ARCHITECTURE armhf)
