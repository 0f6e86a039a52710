# Fails when the core depends on the host. Two checks:
# - what the core libraries call: every symbol they leave undefined (and do
#   not define among themselves) must be one of the C and C++ runtime's
#   functions listed below, so that a file, clock, thread, process or errno
#   call from a core source stops the build;
# - how the core sources include: the C++ standard library's headers by
#   their bare names (<string>, never <x.h> or <sys/x.h>), <cerrno> and
#   <csignal> not at all, and the project's own by "<layer>/<file>.h"; and
#   they never name errno or one of the host's error codes (which reach them
#   through the standard headers all the same).
#   cmake "-DLIBRARIES=a.a|b.a" ["-DFOLDERS=src/a|src/b" -DCOMPILER=c++] -DNM=nm
#         [-DSTAMP=file] -P check_core.cmake

cmake_policy(VERSION 3.25)
string(REPLACE "|" ";" LIBRARIES "${LIBRARIES}")
string(REPLACE "|" ";" FOLDERS "${FOLDERS}")

# What the core may call, as regular expressions over whole demangled names.
set(allowed
  # The C library: memory, lengths and numbers.
  "mem(chr|cmp|cpy|move|set)" "strlen" "strtod" "snprintf" "copysign"
  # The same checked for size, where a hardened build fortifies them.
  "__(mem(cpy|move|set)|snprintf)_chk"
  # The C++ runtime: allocation, exceptions, unwinding, type information;
  # the stack protector (a guard variable on ARM).
  "operator (new|delete)(\\[\\])?\\(.*\\)"
  "__cxa_(allocate_exception|free_exception|throw|rethrow|begin_catch|end_catch|end_cleanup)"
  "__cxa_(pure_virtual|guard_acquire|guard_release|guard_abort|atexit)" "__dso_handle"
  # (MinGW-w64 registers a static object's destructor with the C runtime's
  # atexit, where other targets take __cxa_atexit.)
  "atexit"
  "__gxx_personality_(v0|seh0|sj0)" "_Unwind_Resume" "std::terminate\\(\\)" "__stack_chk_(fail|guard)"
  "_GLOBAL_OFFSET_TABLE_"
  "vtable for __cxxabiv1::__[a-z_]+_type_info"
  "(typeinfo|vtable) for std::(exception|bad_alloc|bad_array_new_length|logic_error|length_error|out_of_range|invalid_argument)"
  "std::(exception|bad_alloc|logic_error|length_error|out_of_range|invalid_argument)::~?[a-z_]+\\(.*\\)( const)?"
  "std::__throw_(bad_alloc|bad_array_new_length|length_error|logic_error|out_of_range|out_of_range_fmt|invalid_argument|bad_function_call)\\(.*\\)"
  # The containers' out-of-line parts (std::map's tree, the hash tables'
  # hash and sizes), and what an unoptimised build leaves of std::allocator.
  "std::_Rb_tree_[a-z_]+\\(.*\\)" "std::_Hash_bytes\\(.*\\)"
  "std::__detail::_Prime_rehash_policy::_M_[a-z_]+\\(.*\\) const"
  "std::allocator<char>::~?allocator\\(.*\\)"
  # The compiler's arithmetic helpers, and ARM EABI's: long division,
  # conversions, bit counts, unwinding (64-bit division on 32-bit x86).
  "__(u?div[dt]i3|u?mod[dt]i3|u?divmod[dt]i4|popcount[sdt]i2|clz[sdt]i2|ctz[sdt]i2)"
  "__aeabi_[a-z0-9_]+"
  # MinGW-w64's C library for Windows: its own snprintf and strtod (C99's
  # formats, not the system C runtime's), the stack probe of a frame over a
  # page (one underscore more in the 64-bit build's names).
  "__mingw_(v?snprintf|strtod)" "_?__chkstk_ms"
  # The sanitizers' and the fuzzer's instrumentation.
  "__(asan|ubsan|sanitizer|sancov)_[A-Za-z0-9_]+" "__(start|stop)___sancov_[a-z]+")

function(symbols out library)
  execute_process(COMMAND ${NM} -C ${ARGN} ${library}
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} cannot list the symbols of ${library}:\n${errors}")
  endif()
  # Lines "<value> <type> <name>" or "         U <name>"; object headers end in ':'.
  string(REGEX REPLACE "\n[^\n]*:\n" "\n" listing "\n${listing}")
  string(REGEX REPLACE "\n *[0-9a-fA-F]* [A-Za-z] " "\n" listing "${listing}")
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" names "${listing}")
  list(REMOVE_ITEM names "")
  set(${out} ${names} PARENT_SCOPE)
endfunction()

set(defined "")
foreach(library IN LISTS LIBRARIES)
  symbols(names ${library} --defined-only)
  list(APPEND defined ${names})
endforeach()

set(problems "")
foreach(library IN LISTS LIBRARIES)
  get_filename_component(library_name ${library} NAME)
  symbols(undefined ${library} --undefined-only)
  list(REMOVE_DUPLICATES undefined)
  foreach(name IN LISTS undefined)
    if(name IN_LIST defined)
      continue()
    endif()
    set(known FALSE)
    foreach(pattern IN LISTS allowed)
      if(name MATCHES "^${pattern}$")
        set(known TRUE)
        break()
      endif()
    endforeach()
    if(NOT known)
      string(APPEND problems "  ${library_name} calls ${name}\n")
    endif()
  endforeach()
endforeach()

set(sources "")
foreach(folder IN LISTS FOLDERS)
  file(GLOB folder_sources ${folder}/*.h ${folder}/*.cpp)
  list(APPEND sources ${folder_sources})
endforeach()
# The host's error codes, as its C library defines them.
set(codes "")
if(sources)
  execute_process(COMMAND ${COMPILER} -dM -E -x c++ -include errno.h /dev/null
                  OUTPUT_VARIABLE macros RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot list the host's error codes with ${COMPILER}")
  endif()
  string(REGEX MATCHALL "#define E[A-Z0-9]+ " codes "${macros}")
  list(TRANSFORM codes REPLACE "#define (E[A-Z0-9]+) " "\\1")
endif()

foreach(source IN LISTS sources)
  file(STRINGS ${source} lines REGEX "errno|E[A-Z0-9]")
  foreach(line IN LISTS lines)
    string(REGEX MATCHALL "[A-Za-z0-9_]+" words "${line}")
    foreach(word IN LISTS words)
      if(word STREQUAL "errno" OR word IN_LIST codes)
        string(APPEND problems "  ${source}: names ${word}\n")
      endif()
    endforeach()
  endforeach()
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "<([^>]+)>")
      set(header "${CMAKE_MATCH_1}")
      if(header MATCHES "^(cerrno|csignal)$")
        string(APPEND problems "  ${source}: includes <${header}>, the host's\n")
      elseif(NOT header MATCHES "^[a-z_]+$")
        string(APPEND problems "  ${source}: includes <${header}>, a host header\n")
      endif()
    elseif(line MATCHES "\"([^\"]+)\"")
      set(header "${CMAKE_MATCH_1}")
      if(NOT header MATCHES "^[a-z][a-z_]*/[a-z0-9_]+\\.h$")
        string(APPEND problems "  ${source}: includes \"${header}\", not by its layer\n")
      endif()
    endif()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "The core must not depend on the host:\n${problems}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
