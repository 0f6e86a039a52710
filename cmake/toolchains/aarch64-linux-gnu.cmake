# 64-bit ARM (Raspberry Pi OS and Debian arm64), with Debian's cross
# compiler (g++-aarch64-linux-gnu); programs built for it run here under
# qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Every program is linked statically, so the emulator needs no sysroot (whose
# prefix would also hide the machine's own root from the programs).
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(KESTRL_STATIC ON CACHE BOOL "")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
set(KESTRL_DEB_ARCHITECTURE arm64)
