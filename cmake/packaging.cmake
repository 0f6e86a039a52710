# Installing kestrl (cmake --install) and its Debian package (CPack): the
# binary, the manual page compressed, and README, copyright, changelog and
# the example configuration under share/doc/kestrl.

include(GNUInstallDirs)

# The manual page and changelog as Debian has them: gzip -9 without a time
# stamp, so that the same sources give the same package.
foreach(document IN ITEMS doc/kestrl.1 packaging/changelog)
  get_filename_component(name ${document} NAME)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}.gz
    COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/${document} > ${CMAKE_BINARY_DIR}/${name}.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/${document} VERBATIM)
  list(APPEND compressed_documents ${CMAKE_BINARY_DIR}/${name}.gz)
endforeach()
add_custom_target(documents ALL DEPENDS ${compressed_documents})

install(TARGETS kestrl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/kestrl.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(documentation ${CMAKE_INSTALL_DATAROOTDIR}/doc/kestrl)
install(FILES README.md packaging/copyright ${CMAKE_BINARY_DIR}/changelog.gz
        DESTINATION ${documentation})
install(FILES examples/board/KESTRL.CFG DESTINATION ${documentation}/examples)
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME kestrl)

set(KESTRL_DEB_ARCHITECTURE "" CACHE STRING
    "Debian architecture of the package (amd64, arm64, armhf); this machine's when empty")
if(KESTRL_DEB_ARCHITECTURE)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${KESTRL_DEB_ARCHITECTURE})
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrl)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "kestrl developers <kestrl@packages.kestrl.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "counts a board's users by age for a colour display screen")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "kestrl reads a bulletin-board system's configuration and its user file\n"
       "USERS.DAT, counts the users in twelve age groups by their birth dates,\n"
       "and writes a 17-line colour display screen (.BBS, with @X colour codes\n"
       "and code-page-437 box characters) for the board to show its callers.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The packaged binary is linked statically (KESTRL_STATIC): it needs nothing.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
include(CPack)
