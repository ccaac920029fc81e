# nar_add_library(<name> [DEPS targets...])
# One static library per subsystem: every .cpp under src/<name>/ belongs to it,
# so adding a source file needs no edit here.
function(nar_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp")
  add_library(nar_${name} STATIC ${sources})
  target_include_directories(nar_${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(nar_${name} PUBLIC ${ARG_DEPS})
  if(name STREQUAL "data")
    nar_use_pch(nar_data OWN)
  elseif(NOT name STREQUAL "platform")
    nar_use_pch(nar_${name} REUSE nar_data)
  endif()
endfunction()

# nar_add_test_suite(<library>): one GoogleTest executable per library from
# tests/<library>/*_test.cpp, labelled with the library's name for `ctest -L`.
# Sound runs on OpenAL Soft's null driver and SDL's dummy audio driver;
# NAR_TEST_ENVIRONMENT_<library> adds variables for one suite.
function(nar_add_test_suite name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp")
  if(NOT sources)
    return()
  endif()
  set(environment "ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy" ${NAR_TEST_ENVIRONMENT_${name}})
  add_executable(${name}_tests ${sources})
  target_link_libraries(${name}_tests PRIVATE nar_${name} nar_test_support)
  nar_use_pch(${name}_tests REUSE nar_test_support)
  # NAR_TEST_SERIAL_<library>: a GoogleTest filter of tests that ctest runs
  # with no other test beside them.
  set(serial "${NAR_TEST_SERIAL_${name}}")
  if(serial)
    gtest_discover_tests(${name}_tests
      WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
      TEST_FILTER "${serial}"
      PROPERTIES LABELS ${name} ENVIRONMENT "${environment}" RUN_SERIAL TRUE
      DISCOVERY_TIMEOUT 60)
    set(filter "-${serial}")
  else()
    set(filter "*")
  endif()
  gtest_discover_tests(${name}_tests
    WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
    TEST_FILTER "${filter}"
    PROPERTIES LABELS ${name} ENVIRONMENT "${environment}"
    DISCOVERY_TIMEOUT 60)
endfunction()
