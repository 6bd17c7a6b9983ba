# What `cmake --install` puts where: the program among the games (Debian's /usr/games, on an
# ordinary user's PATH there though not on root's or a service's; -DZIDIVOZO_INSTALL_BINDIR=bin
# for another system), the manual page in section 6 (games), and the documentation (the README
# with its pages in doc/) with the sample files, the door commands among them executable and
# naming the installed program (install_door_commands.cmake). `make deb` packs the same with
# CPack. The manual page and the changelog are compressed as Debian has them, without a name or a
# time stamp inside, so that two builds of one source give the same package.
include(GNUInstallDirs)
set(ZIDIVOZO_INSTALL_BINDIR games CACHE STRING "Where the program is installed, under the prefix")
# Installing builds only what it installs, not the tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

find_program(ZIDIVOZO_GZIP gzip)
set(zidivozo_man_page ${PROJECT_SOURCE_DIR}/doc/zidivozo.6)
set(zidivozo_changelog ${PROJECT_SOURCE_DIR}/doc/changelog)
if(ZIDIVOZO_GZIP)
  set(zidivozo_compressed)
  foreach(doc ${zidivozo_man_page} ${zidivozo_changelog})
    get_filename_component(name ${doc} NAME)
    set(copy ${PROJECT_BINARY_DIR}/doc/${name})
    add_custom_command(OUTPUT ${copy}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${doc} ${copy}
      COMMAND ${ZIDIVOZO_GZIP} -9nf ${copy}
      DEPENDS ${doc} VERBATIM)
    list(APPEND zidivozo_compressed ${copy}.gz)
  endforeach()
  add_custom_target(zidivozo_doc ALL DEPENDS ${zidivozo_compressed})
  set(zidivozo_man_page ${PROJECT_BINARY_DIR}/doc/zidivozo.6.gz)
  set(zidivozo_changelog ${PROJECT_BINARY_DIR}/doc/changelog.gz)
else()
  add_custom_target(zidivozo_doc)
endif()

install(TARGETS zidivozo RUNTIME DESTINATION ${ZIDIVOZO_INSTALL_BINDIR})
install(FILES ${zidivozo_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/doc/copyright
  ${zidivozo_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README's pages keep their place beside it, so that its links hold installed too.
install(FILES ${PROJECT_SOURCE_DIR}/doc/sending-boards.md ${PROJECT_SOURCE_DIR}/doc/design.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
  PATTERN "door-*.sh" EXCLUDE PATTERN "zidivozo-server.service" EXCLUDE)
install(CODE "
  set(zidivozo_source [[${PROJECT_SOURCE_DIR}/examples]])
  set(zidivozo_stage [[${PROJECT_BINARY_DIR}/door-commands]])
  set(zidivozo_bindir [[${ZIDIVOZO_INSTALL_BINDIR}]])
  set(zidivozo_docdir [[${CMAKE_INSTALL_DOCDIR}]])
  include([[${PROJECT_SOURCE_DIR}/cmake/install_door_commands.cmake]])")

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
