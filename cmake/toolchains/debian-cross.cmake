# What the toolchain files share: Debian's cross compiler for
# KESTRL_CROSS_TRIPLE, its sysroot, and programs that run here under
# KESTRL_CROSS_EMULATOR (qemu-user), linked statically so that the emulator
# needs no sysroot (whose prefix would also hide the machine's own root from
# the programs).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${KESTRL_CROSS_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${KESTRL_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(KESTRL_STATIC ON CACHE BOOL "")
set(CMAKE_CROSSCOMPILING_EMULATOR ${KESTRL_CROSS_EMULATOR})
