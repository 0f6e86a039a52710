# 64-bit Windows, with Debian's g++-mingw-w64-x86-64.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(KESTRL_MINGW_TRIPLE x86_64-w64-mingw32)
set(KESTRL_WINDOWS_ARCHITECTURE win64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
