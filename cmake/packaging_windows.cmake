# The Windows release: a ZIP holding README.txt (written for Windows, and
# first), kestrl.exe, the manual as text with its Windows sections
# (kestrl.txt), the licence and the example configuration in a folder of its
# own (example\KESTRL.CFG), so that unzipping into a board's directory never
# replaces the board's, and the default template and the labels files in
# theirs (templates\DEFAULT.BBS, labels\de.txt ...). The texts are ASCII
# with CR LF line ends, the labels UTF-8 with a byte-order mark; the ZIP's
# time stamps are the release's (SOURCE_DATE_EPOCH), so two builds give the
# same bytes.

set(text_documents)
# The manual as plain text: no bold or underline by overstriking.
set(windows_sections ${CMAKE_SOURCE_DIR}/packaging/windows/windows_sections.man)
set(windows_passages ${CMAKE_SOURCE_DIR}/packaging/windows/windows_passages.man)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/kestrl.man.txt
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/doc/kestrl.1 -DWINDOWS=${windows_sections}
          -DPASSAGES=${windows_passages} -DOUTPUT=${CMAKE_BINARY_DIR}/kestrl.windows.1
          -P ${CMAKE_SOURCE_DIR}/cmake/windows_manual.cmake
  COMMAND groff -t -man -Tascii -P-cbou ${CMAKE_BINARY_DIR}/kestrl.windows.1
          > ${CMAKE_BINARY_DIR}/kestrl.man.txt
  DEPENDS ${CMAKE_SOURCE_DIR}/doc/kestrl.1 ${windows_sections} ${windows_passages}
          ${CMAKE_SOURCE_DIR}/cmake/windows_manual.cmake VERBATIM)
foreach(pair IN ITEMS packaging/windows/README.txt:README.txt LICENSE:LICENSE.txt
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
set(label_documents)
file(GLOB label_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/share/labels/*.txt)
foreach(input IN LISTS label_files)
  get_filename_component(name ${input} NAME)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/zip/labels/${name}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${CMAKE_BINARY_DIR}/zip/labels/${name} -DBOM=ON
            -P ${CMAKE_SOURCE_DIR}/cmake/crlf_text.cmake
    DEPENDS ${input} ${CMAKE_SOURCE_DIR}/cmake/crlf_text.cmake VERBATIM)
  list(APPEND label_documents ${CMAKE_BINARY_DIR}/zip/labels/${name})
endforeach()
add_custom_target(documents ALL DEPENDS ${text_documents} ${label_documents})

install(TARGETS kestrl RUNTIME DESTINATION .)
install(FILES ${text_documents} DESTINATION .)
install(FILES examples/board/KESTRL.CFG DESTINATION example)
install(FILES share/templates/DEFAULT.BBS DESTINATION templates)
install(FILES ${label_documents} DESTINATION labels)

# CPack stages the files; the script zips them with the release's time stamps.
configure_file(${CMAKE_SOURCE_DIR}/cmake/cpack_options.cmake.in
               ${CMAKE_BINARY_DIR}/cpack_options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack_options.cmake)
set(CPACK_GENERATOR External)
set(CPACK_EXTERNAL_ENABLE_STAGING ON)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${CMAKE_SOURCE_DIR}/cmake/windows_zip.cmake)
set(CPACK_PACKAGE_NAME kestrl)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME kestrl-${PROJECT_VERSION}-${KESTRL_WINDOWS_ARCHITECTURE})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
include(CPack)
