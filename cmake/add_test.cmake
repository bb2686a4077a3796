# The directory of the tests' data as the test executables see it. Under Wine the host's root is
# the drive Z:, so a Windows cross build gives them the same directory in that form.
set(RTL_TEST_DATA_DIR ${PROJECT_SOURCE_DIR}/tests)
if(WIN32 AND CMAKE_CROSSCOMPILING AND CMAKE_HOST_UNIX)
  set(RTL_TEST_DATA_DIR Z:${RTL_TEST_DATA_DIR})
endif()

# rtl_add_test(NAME SOURCES... [LIBS lib...])
# One GoogleTest executable, registered with CTest as one test, built with the project's warnings
# as errors. Cross builds run it through CMAKE_CROSSCOMPILING_EMULATOR automatically.
function(rtl_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE rtl rtl_test_support GTest::gtest GTest::gtest_main ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  rtl_set_warnings(${name} ERRORS)
  target_compile_definitions(${name} PRIVATE
    RTL_TEST_DATA_DIR="${RTL_TEST_DATA_DIR}")
  # Under Node.js a test reads its data files from the real file system, and its exit code is
  # the process's.
  if(EMSCRIPTEN)
    target_link_options(${name} PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sENVIRONMENT=node)
  endif()
  add_test(NAME ${name} COMMAND ${name})
endfunction()
