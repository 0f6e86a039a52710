# Fails when a core source includes anything but the C++ standard library's
# headers and the project's own (by "<layer>/<file>.h", never by a relative
# path), or names errno or one of the host's error codes.
#   cmake "-DSOURCES=a.cpp|b.h" -DCOMPILER=c++ -DSTAMP=file -P check_core_sources.cmake

cmake_policy(VERSION 3.25)
string(REPLACE "|" ";" SOURCES "${SOURCES}")

set(standard_headers
  algorithm any array atomic barrier bit bitset cassert ccomplex cctype cfenv cfloat charconv
  chrono cinttypes climits clocale cmath codecvt compare complex concepts condition_variable
  coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar
  cwctype deque exception execution filesystem format forward_list fstream functional future
  initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map
  memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio
  regex scoped_allocator semaphore set shared_mutex source_location span sstream stack
  stdexcept stop_token streambuf string string_view syncstream system_error thread tuple
  type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector
  version)
# Standard headers that speak of the host all the same.
list(REMOVE_ITEM standard_headers csignal filesystem)

# The host's error codes, as its C library defines them.
execute_process(COMMAND ${COMPILER} -dM -E -x c++ -include errno.h /dev/null
                OUTPUT_VARIABLE macros RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot list the host's error codes with ${COMPILER}")
endif()
string(REGEX MATCHALL "#define E[A-Z0-9]+ " codes "${macros}")
list(TRANSFORM codes REPLACE "#define (E[A-Z0-9]+) " "\\1")
list(JOIN codes "|" code_pattern)

set(problems "")
foreach(source IN LISTS SOURCES)
  file(STRINGS ${source} lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    set(where "${source}:${number}")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
      set(header "${CMAKE_MATCH_1}")
      if(NOT header IN_LIST standard_headers)
        string(APPEND problems "${where}: includes <${header}>, a host header\n")
      endif()
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(header "${CMAKE_MATCH_1}")
      if(NOT header MATCHES "^[a-z]+/[a-z0-9_]+\\.h$")
        string(APPEND problems "${where}: includes \"${header}\", not by its layer\n")
      endif()
    endif()
    if(line MATCHES "(^|[^A-Za-z0-9_])errno([^A-Za-z0-9_]|$)")
      string(APPEND problems "${where}: mentions errno\n")
    endif()
    if(line MATCHES "(^|[^A-Za-z0-9_])(${code_pattern})([^A-Za-z0-9_]|$)")
      string(APPEND problems "${where}: names the host's error code ${CMAKE_MATCH_2}\n")
    endif()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "The core must not depend on the host:\n${problems}")
endif()
file(TOUCH ${STAMP})
