# Run by `cmake --install` (and so by `make install` and the package): the sample door commands,
# installed executable and naming the program where this very install puts it, so that a BBS
# runs a copy of one whatever its PATH holds; and the door server's service unit, whose
# ExecStart names it so too. The prefix is known only now (`--install --prefix`,
# the package's /usr), so the line is written here. Set by the caller: zidivozo_source (the
# examples folder), zidivozo_stage (a folder of the build to write them in first),
# zidivozo_bindir and zidivozo_docdir (under the prefix, or absolute).
foreach(dir bindir docdir)
  if(IS_ABSOLUTE "${zidivozo_${dir}}")
    set(zidivozo_${dir}_path "${zidivozo_${dir}}")
  else()
    set(zidivozo_${dir}_path "${CMAKE_INSTALL_PREFIX}/${zidivozo_${dir}}")
  endif()
endforeach()
set(zidivozo_program "${zidivozo_bindir_path}/zidivozo")
if(zidivozo_program MATCHES "'")
  message(FATAL_ERROR "the door commands cannot name ${zidivozo_program}: a ' in its path")
endif()

file(GLOB zidivozo_commands "${zidivozo_source}/door-*.sh")
set(zidivozo_installed_commands)
# A stage of this install's own: installs into several prefixes may run at once.
string(RANDOM LENGTH 12 zidivozo_stage_name)
set(zidivozo_stage "${zidivozo_stage}/${zidivozo_stage_name}")
file(MAKE_DIRECTORY "${zidivozo_stage}")
foreach(command ${zidivozo_commands})
  get_filename_component(name "${command}" NAME)
  file(READ "${command}" text)
  string(REPLACE "\nprogram=zidivozo\n" "\nprogram='${zidivozo_program}'\n" installed "${text}")
  if(installed STREQUAL text)
    message(FATAL_ERROR "${command} has no line program=zidivozo to name the program in")
  endif()
  file(WRITE "${zidivozo_stage}/${name}" "${installed}")
  list(APPEND zidivozo_installed_commands "${zidivozo_stage}/${name}")
endforeach()
file(INSTALL DESTINATION "${zidivozo_docdir_path}/examples" TYPE FILE
  PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
              WORLD_READ WORLD_EXECUTE
  FILES ${zidivozo_installed_commands})
set(zidivozo_unit "${zidivozo_source}/zidivozo-server.service")
file(READ "${zidivozo_unit}" text)
string(FIND "${text}" "\nExecStart=/usr/games/zidivozo " at)
if(at LESS 0)
  message(FATAL_ERROR "${zidivozo_unit} has no line ExecStart=/usr/games/zidivozo to name the program in")
endif()
string(REPLACE "\nExecStart=/usr/games/zidivozo " "\nExecStart=${zidivozo_program} " installed
  "${text}")
file(WRITE "${zidivozo_stage}/zidivozo-server.service" "${installed}")
file(INSTALL DESTINATION "${zidivozo_docdir_path}/examples" TYPE FILE
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  FILES "${zidivozo_stage}/zidivozo-server.service")
file(REMOVE_RECURSE "${zidivozo_stage}")
