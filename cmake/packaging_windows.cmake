# The Windows release: a ZIP (CPack) holding kestrl.exe, README.txt and the
# manual as text (kestrl.txt) with CR LF line ends, the example KESTRL.CFG
# and the licence, all at the top of the archive.

set(text_documents)
# The manual as plain text: no bold or underline by overstriking.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/kestrl.man.txt
  COMMAND groff -t -man -Tascii -P-cbou ${CMAKE_SOURCE_DIR}/doc/kestrl.1
          > ${CMAKE_BINARY_DIR}/kestrl.man.txt
  DEPENDS ${CMAKE_SOURCE_DIR}/doc/kestrl.1 VERBATIM)
foreach(pair IN ITEMS README.md:README.txt LICENSE:LICENSE.txt
                      ${CMAKE_BINARY_DIR}/kestrl.man.txt:kestrl.txt)
  string(REGEX REPLACE ":[^:]*$" "" input ${pair})
  string(REGEX REPLACE "^.*:" "" output ${pair})
  if(NOT IS_ABSOLUTE ${input})
    set(input ${CMAKE_SOURCE_DIR}/${input})
  endif()
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/zip/${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${CMAKE_BINARY_DIR}/zip/${output}
            -P ${CMAKE_SOURCE_DIR}/cmake/crlf_text.cmake
    DEPENDS ${input} ${CMAKE_SOURCE_DIR}/cmake/crlf_text.cmake VERBATIM)
  list(APPEND text_documents ${CMAKE_BINARY_DIR}/zip/${output})
endforeach()
add_custom_target(documents ALL DEPENDS ${text_documents})

install(TARGETS kestrl RUNTIME DESTINATION .)
install(FILES ${text_documents} examples/board/KESTRL.CFG DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME kestrl)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME kestrl-${PROJECT_VERSION}-${KESTRL_WINDOWS_ARCHITECTURE})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
include(CPack)
