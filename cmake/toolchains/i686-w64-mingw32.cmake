# 32-bit Windows, with Debian's g++-mingw-w64-i686; under wine its programs
# need 32-bit wine (Debian's wine32, of the i386 architecture).
set(CMAKE_SYSTEM_PROCESSOR x86)
set(KESTRL_MINGW_TRIPLE i686-w64-mingw32)
set(KESTRL_WINDOWS_ARCHITECTURE win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
# Floating point in SSE2 registers, as on every other target: the x87 unit
# keeps excess precision, with which halves and limits round otherwise
# (wholeNumber16(-32768.5), a title's centring).
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
