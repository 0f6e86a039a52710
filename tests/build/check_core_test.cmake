# The core's check refuses a library that calls the host and the sources that
# include and name it, naming each fault.
#   cmake -DCHECK=check_core.cmake -DLIBRARY=libhost_calls.a -DFOLDER=tests/build
#         -DCOMPILER=c++ -DNM=nm -P check_core_test.cmake

cmake_policy(VERSION 3.25)
execute_process(COMMAND ${CMAKE_COMMAND} -DLIBRARIES=${LIBRARY} -DFOLDERS=${FOLDER}
                        -DCOMPILER=${COMPILER} -DNM=${NM} -P ${CHECK}
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(status EQUAL 0)
  message(FATAL_ERROR "the check let through a library that calls the host:\n${output}")
endif()
foreach(call IN ITEMS "fopen(64)?" "fclose" "std::basic_ofstream<char, std::char_traits<char> >::"
                      "(__)?time(64)?" "(__)?localtime(64)?" "std::chrono::_V2::system_clock::now\\(\\)"
                      "std::thread::" "system")
  if(NOT output MATCHES "calls ${call}")
    message(FATAL_ERROR "the check did not name a call to ${call}:\n${output}")
  endif()
endforeach()
foreach(fault IN ITEMS "includes <cerrno>" "includes \"host_calls.h\", not by its layer"
                       "names errno")
  if(NOT output MATCHES "host_calls.cpp: ${fault}")
    message(FATAL_ERROR "the check did not say that host_calls.cpp ${fault}:\n${output}")
  endif()
endforeach()
