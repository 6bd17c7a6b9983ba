# Whether the tests and benchmarks are built (ZIDIVOZO_BUILD_TESTS). Without GoogleTest the door
# still builds, installs and packs; only asking for the tests makes it a need, and then the one
# line that says how to get it is all CMake prints.
set(ZIDIVOZO_BUILD_TESTS OFF)
string(TOUPPER "${ZIDIVOZO_TESTS}" zidivozo_tests_asked)
if(ZIDIVOZO_FUZZ OR zidivozo_tests_asked STREQUAL "OFF" OR zidivozo_tests_asked STREQUAL "NO"
   OR zidivozo_tests_asked STREQUAL "FALSE" OR zidivozo_tests_asked STREQUAL "0")
  return()
endif()
find_package(GTest QUIET)
if(GTest_FOUND)
  set(ZIDIVOZO_BUILD_TESTS ON)
elseif(zidivozo_tests_asked STREQUAL "AUTO")
  message(STATUS "GoogleTest not found: the tests are not built (apt-get install libgtest-dev libgmock-dev)")
else()
  message(FATAL_ERROR "The tests need GoogleTest: apt-get install libgtest-dev libgmock-dev")
endif()
