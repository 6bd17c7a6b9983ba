# What `cmake --install` puts where: the binary, the manual page in section 6 (games), and the
# sample files under the documentation folder. `make deb` packs the same with CPack.
include(GNUInstallDirs)
install(TARGETS zidivozo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/doc/zidivozo.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zidivozo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ZIDIVOZO! developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bomb-deduction game door for bulletin-board systems")
set(CPACK_PACKAGE_DESCRIPTION
  "ZIDIVOZO! is a door: a program a BBS starts for one caller. It reads the
BBS's drop file, takes over the caller's line (a serial device, a socket or
standard I/O) and plays a bomb-deduction game in ANSI colour, mirrored on the
sysop's terminal.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "ZIDIVOZO! developers <zidivozo@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the binary needs, as the system's own tool finds them; without the tool, the
# C and C++ runtimes every build of it links.
find_program(ZIDIVOZO_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(ZIDIVOZO_FILE file)
if(ZIDIVOZO_DPKG_SHLIBDEPS AND ZIDIVOZO_FILE)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()
include(CPack)
