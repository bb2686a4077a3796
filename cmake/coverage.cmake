# Coverage builds (the `coverage` preset, GCC): every target compiled and linked with --coverage,
# and RTL_COVERAGE defined, so that the POSIX seam writes the counts of a program's own process
# before it ends the process with _exit (which skips the exit-time writer of the counts).
#
# The counts start from zero at each build (target coverage_reset) and add up over the test run;
# the target coverage_report then writes the map of lines and branches by file of src/ with
# gcovr (Debian: gcovr) into the build folder and prints it:
#   coverage-lines.txt  coverage-branches.txt  coverage.html (a page a file)
add_compile_options(--coverage)
add_link_options(--coverage)
add_compile_definitions(RTL_COVERAGE=1)

find_program(RTL_GCOVR gcovr REQUIRED)
# The gcov of the compiler in use: a gcov of another version cannot read the notes files.
string(REGEX MATCH "^[0-9]+" rtl_gcc_major "${CMAKE_CXX_COMPILER_VERSION}")
find_program(RTL_GCOV NAMES gcov-${rtl_gcc_major} gcov REQUIRED)

add_custom_target(coverage_reset ALL
  COMMAND ${CMAKE_COMMAND} -DDIR=${CMAKE_BINARY_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/coverage_reset.cmake
  COMMENT "Coverage: counts from zero" VERBATIM)

# Throw branches (every call that may throw has one) and the branches that the compiler marks as
# never taken are left out of the branch counts: they are the compiler's, not the code's. So is
# the failing side of each assertion (the build is Debug, so the suite checks them).
# The notes files are looked for in this build folder only: the source tree may hold a Wine
# prefix, whose drive z: leads to the whole file system and other builds' notes.
set(rtl_gcovr ${RTL_GCOVR} --root ${PROJECT_SOURCE_DIR} --object-directory ${CMAKE_BINARY_DIR}
    --gcov-executable ${RTL_GCOV} --filter ${PROJECT_SOURCE_DIR}/src/
    --exclude-throw-branches --exclude-unreachable-branches
    --exclude-branches-by-pattern ".*[^a-z_]assert[(].*" -j 4 ${CMAKE_BINARY_DIR})
add_custom_target(coverage_report
  COMMAND ${rtl_gcovr} --json ${CMAKE_BINARY_DIR}/coverage.json
  COMMAND ${RTL_GCOVR} --root ${PROJECT_SOURCE_DIR} --add-tracefile ${CMAKE_BINARY_DIR}/coverage.json
          --txt ${CMAKE_BINARY_DIR}/coverage-lines.txt
          --html-details ${CMAKE_BINARY_DIR}/coverage.html
  COMMAND ${RTL_GCOVR} --root ${PROJECT_SOURCE_DIR} --add-tracefile ${CMAKE_BINARY_DIR}/coverage.json
          --branches --txt ${CMAKE_BINARY_DIR}/coverage-branches.txt
  COMMAND ${CMAKE_COMMAND} -E cat ${CMAKE_BINARY_DIR}/coverage-lines.txt
          ${CMAKE_BINARY_DIR}/coverage-branches.txt
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  USES_TERMINAL VERBATIM
  COMMENT "Coverage of src/ by the test run: lines, then branches, by file")
