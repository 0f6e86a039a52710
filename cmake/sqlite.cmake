# libsqlite3, Debian's (libsqlite3-dev, and libsqlite3-dev:ARCH for the ARM
# builds), as the target kestrl_sqlite3: the shared library for this
# machine's own builds, the static libsqlite3.a where kestrl is linked
# statically (the packages, the ARM builds).
if(TARGET kestrl_sqlite3)
  return()
endif()
if(CMAKE_CROSSCOMPILING AND KESTRL_CROSS_TRIPLE)
  # Debian keeps a foreign architecture's libraries in /usr/lib/TRIPLE, its
  # headers (the same for every architecture) in /usr/include.
  set(sqlite_paths PATHS /usr/lib/${KESTRL_CROSS_TRIPLE} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  set(sqlite_include_paths PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
endif()
if(KESTRL_STATIC)
  set(sqlite_names libsqlite3.a)
else()
  set(sqlite_names sqlite3)
endif()
find_library(KESTRL_SQLITE3_LIBRARY NAMES ${sqlite_names} ${sqlite_paths})
find_path(KESTRL_SQLITE3_INCLUDE sqlite3.h ${sqlite_include_paths})
if(NOT KESTRL_SQLITE3_LIBRARY OR NOT KESTRL_SQLITE3_INCLUDE)
  message(FATAL_ERROR "libsqlite3 not found (${sqlite_names}): apt-get install libsqlite3-dev"
                      " (libsqlite3-dev:arm64, libsqlite3-dev:armhf for the ARM builds)")
endif()
add_library(kestrl_sqlite3 INTERFACE)
target_include_directories(kestrl_sqlite3 SYSTEM INTERFACE ${KESTRL_SQLITE3_INCLUDE})
target_link_libraries(kestrl_sqlite3 INTERFACE ${KESTRL_SQLITE3_LIBRARY})
if(KESTRL_STATIC)
  # What the static library calls of the C library's other parts.
  target_link_libraries(kestrl_sqlite3 INTERFACE m dl pthread)
endif()
message(STATUS "libsqlite3: ${KESTRL_SQLITE3_LIBRARY}")
