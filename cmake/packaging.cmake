# Installing kestrl (cmake --install, DESTDIR honoured) and its Debian
# package (CPack): the binary, the manual page compressed, README,
# copyright, changelog and the example configuration under share/doc/kestrl,
# the bash completion, and the systemd units (KESTRL_SYSTEMD_UNIT_DIR).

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
install(FILES packaging/bash-completion/kestrl
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
# Where the units go: below the prefix by default (systemd reads
# /usr/local/lib/systemd/system too); the package names the directory its
# releases keep units in, /lib/systemd/system up to Debian 12 (Debian 11's
# systemd reads no other, and a package's /usr/lib/systemd/system there is a
# directory dpkg fails to remove).
set(KESTRL_SYSTEMD_UNIT_DIR lib/systemd/system CACHE STRING
    "Directory of the systemd units, relative to the prefix or absolute")
# The nightly run under systemd: a service and a timer for each board
# (packaging/systemd), naming kestrl where it is installed.
set(KESTRL_UNIT_BINDIR ${CMAKE_INSTALL_FULL_BINDIR})
foreach(unit IN ITEMS kestrl@.service kestrl@.timer)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/systemd/${unit} ${CMAKE_BINARY_DIR}/systemd/${unit}
                 @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/systemd/${unit} DESTINATION ${KESTRL_SYSTEMD_UNIT_DIR})
endforeach()
# lintian's override belongs to the package alone: a component that
# cmake --install leaves out and the package takes in.
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME kestrl COMPONENT package_only EXCLUDE_FROM_ALL)

set(KESTRL_DEB_ARCHITECTURE "" CACHE STRING
    "Debian architecture of the package (amd64, arm64, armhf); this machine's when empty")
if(KESTRL_DEB_ARCHITECTURE)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${KESTRL_DEB_ARCHITECTURE})
endif()
set(CPACK_GENERATOR DEB)
# One package of every component, named as a package without components.
set(CPACK_COMPONENTS_ALL Unspecified package_only)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_PACKAGE_NAME kestrl)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "kestrl developers <kestrl@packages.kestrl.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "BBS utility: counts a board's users by age for a display screen")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "kestrl reads a BBS's (bulletin-board system's) configuration and its user\n"
       "file USERS.DAT, counts the users in twelve age groups by their birth\n"
       "dates, and writes a 17-line colour display screen (.BBS, with @X colour\n"
       "codes and code-page-437 box characters) for the board to show its\n"
       "callers. A systemd timer runs it every night for each board.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The packaged binary is linked statically (KESTRL_STATIC): it needs nothing.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
# The maintainer scripts (packaging/maintainer-scripts): a removal stops and
# disables every board's timer and service, an upgrade keeps them, and
# systemd reloads its units after either.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/packaging/maintainer-scripts/postinst
    ${CMAKE_SOURCE_DIR}/packaging/maintainer-scripts/prerm
    ${CMAKE_SOURCE_DIR}/packaging/maintainer-scripts/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
configure_file(${CMAKE_SOURCE_DIR}/cmake/cpack_options.cmake.in
               ${CMAKE_BINARY_DIR}/cpack_options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack_options.cmake)
include(CPack)
