# `make uninstall`: what `cmake --install` of the build folder BUILD puts under PREFIX (and
# DESTDIR) removed again, and nothing else. Which files those are, this build says itself: it
# installs into a scratch folder first, whatever was installed before or since. The folders it
# shares with other programs (games/, share/man/man6/, ...) stay; its own (share/doc/zidivozo/)
# go once empty. Run as cmake -DBUILD=... -DPREFIX=... -P uninstall.cmake.
if(NOT BUILD OR NOT PREFIX)
  message(FATAL_ERROR "usage: cmake -DBUILD=folder -DPREFIX=prefix -P uninstall.cmake")
endif()
string(RANDOM LENGTH 12 stage_name)
set(stage "${BUILD}/uninstall-${stage_name}")
# The scratch install writes the build's install manifest; the sysop's own is kept.
set(manifest "${BUILD}/install_manifest.txt")
if(EXISTS "${manifest}")
  file(RENAME "${manifest}" "${stage}.manifest")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${stage}
          ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
  OUTPUT_QUIET RESULT_VARIABLE staged)
if(EXISTS "${stage}.manifest")
  file(RENAME "${stage}.manifest" "${manifest}")
endif()
if(NOT staged EQUAL 0)
  file(REMOVE_RECURSE "${stage}")
  message(FATAL_ERROR "cannot tell what ${BUILD} installs: installing into a scratch folder failed")
endif()

file(GLOB_RECURSE installed RELATIVE "${stage}" LIST_DIRECTORIES false "${stage}/*")
foreach(file ${installed})
  set(path "$ENV{DESTDIR}/${file}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "Removing: ${path}")
    file(REMOVE "${path}")
  endif()
endforeach()

# The folders of its own, deepest first, where nothing else has been put meanwhile.
file(GLOB_RECURSE folders RELATIVE "${stage}" LIST_DIRECTORIES true "${stage}/*")
list(SORT folders ORDER DESCENDING)
foreach(folder ${folders})
  set(path "$ENV{DESTDIR}/${folder}")
  if(folder MATCHES "(^|/)zidivozo(/|$)" AND IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
    file(GLOB left "${path}/*" "${path}/.*")
    if(NOT left)
      message(STATUS "Removing: ${path}/")
      file(REMOVE_RECURSE "${path}")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE "${stage}")
