# The build's version for `zidivozo --version`: the project's version and, in a git checkout, the
# commit it was configured from. A tree without git (a tarball) builds as well, with the version
# alone. The header is rewritten only when the text changes, so only main.cpp follows a commit.
set(ZIDIVOZO_BUILD_VERSION "${PROJECT_VERSION}")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${PROJECT_SOURCE_DIR}/.git")
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" describe --always --dirty
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    OUTPUT_VARIABLE zidivozo_git_describe
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET
    RESULT_VARIABLE zidivozo_git_result)
  if(zidivozo_git_result EQUAL 0 AND zidivozo_git_describe)
    string(APPEND ZIDIVOZO_BUILD_VERSION " (git ${zidivozo_git_describe})")
  endif()
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/build_version.h.in
  ${PROJECT_BINARY_DIR}/generated/build_version.h @ONLY)
target_include_directories(zidivozo PRIVATE ${PROJECT_BINARY_DIR}/generated)
