# What the Windows toolchain files share: Debian's MinGW-w64 cross compiler
# for KESTRL_MINGW_TRIPLE, its programs run here under wine (each test in a
# wine prefix of its own: tests/windows/in_wine_prefix.sh), and kestrl.exe
# linked statically, so that no C++ runtime, libgcc or winpthread DLL has to
# lie beside it.
set(CMAKE_SYSTEM_NAME Windows)
# The POSIX thread model: GoogleTest needs std::mutex, which the win32 one
# lacks in GCC 12; kestrl itself starts no thread.
set(CMAKE_C_COMPILER ${KESTRL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KESTRL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KESTRL_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KESTRL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(KESTRL_STATIC ON CACHE BOOL "")
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
