# The manual's examples are the programs' real output: every example block (.EX ... .EE) of the
# page that shows a command after "$ " is run with the programs of this build, and what it writes
# must be the lines that follow it in the block.
#
# - A command line "$ echo ... | pwcalc ..." is run by the shell as it stands (standard output and
#   standard error together), with the build's programs first on PATH.
# - A session "$ pwcalc" at a terminal gets as its input each text typed in bold on the lines
#   after it, each with its Enter. A terminal echoes what is typed: the typed text and its line
#   end are dropped from the session before the comparison, and so are its empty lines (a bare
#   Enter's echo, or the report's last line). The program's output is compared in UTF-8, as a
#   UTF-8 terminal shows it.
# - "$ echo $?" shows the exit status of the session before it.
# - The offset of an error report, which differs from build to build, is written as the word
#   "offset".
# The commands run in a scratch directory, where a file they write stays.
#
#   cmake -DMANUAL=docs/man/pwcalc.1 -DBUILD_PROGRAMS=build/default/src -P manual_test.cmake
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/example_lines.cmake)
read_lines(${MANUAL} lines)

# A line of the page as it is shown: the escapes of the examples resolved. Bold text stays marked
# with <typed> ... </typed>, so that a session can tell what was typed.
function(shown line out)
  restore("${line}" line)
  string(REPLACE "\\fB" "<typed>" line "${line}")
  string(REGEX REPLACE "\\\\fI([^\\\\]*)\\\\fP" "\\1" line "${line}")
  string(REPLACE "\\fP" "</typed>" line "${line}")
  string(REPLACE "\\-" "-" line "${line}")
  string(REPLACE "\\(aq" "'" line "${line}")
  string(REPLACE "\\&" "" line "${line}")
  string(REPLACE "\\e" "\\" line "${line}")
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

get_filename_component(page ${MANUAL} NAME)
set(scratch ${CMAKE_CURRENT_BINARY_DIR}/manual_test.${page})
file(MAKE_DIRECTORY ${scratch})
set(failures "")
set(examples 0)
set(in_block OFF)
set(command "")
set(expected "")
set(typed_input "")
set(last_status "")

# The program's output with the report's offset written as the word, and without CRs.
macro(normalize variable)
  string(REPLACE "\r" "" ${variable} "${${variable}}")
  string(REGEX REPLACE " at [0-9A-F]+\\.\n" " at offset.\n" ${variable} "${${variable}}")
endmacro()

# Runs the example gathered so far, if any, and compares.
macro(finish_example)
  if(NOT command STREQUAL "")
    set(actual "")
    if(command MATCHES "^[A-Za-z0-9_]+$" AND EXISTS ${BUILD_PROGRAMS}/${command})
      # A session (a program's name alone): the typed texts as its input, then one more Enter.
      file(WRITE ${scratch}/input "${typed_input}\n")
      execute_process(COMMAND ${BUILD_PROGRAMS}/${command} INPUT_FILE ${scratch}/input
                      OUTPUT_VARIABLE raw ERROR_VARIABLE raw RESULT_VARIABLE last_status)
      file(WRITE ${scratch}/output "${raw}")
      execute_process(COMMAND iconv -f CP866 -t UTF-8 INPUT_FILE ${scratch}/output
                      OUTPUT_VARIABLE actual)
      normalize(actual)
      # What a terminal would have shown besides: no empty lines on either side.
      string(REGEX REPLACE "\n\n+" "\n" actual "${actual}")
      string(REGEX REPLACE "\n\n+" "\n" expected "${expected}")
      string(REGEX REPLACE "^\n" "" expected "${expected}")
    elseif(command STREQUAL "echo $?")
      set(actual "${last_status}\n")
    else()
      execute_process(
        COMMAND sh -c "PATH='${BUILD_PROGRAMS}':\"$PATH\"; export PATH; { ${command}; } 2>&1"
        OUTPUT_VARIABLE actual WORKING_DIRECTORY ${scratch})
      normalize(actual)
    endif()
    if(NOT actual STREQUAL expected)
      string(APPEND failures "\n$ ${command}\n--- the manual shows:\n${expected}--- the run gave:\n${actual}")
    endif()
    math(EXPR examples "${examples} + 1")
  endif()
  set(command "")
  set(expected "")
  set(typed_input "")
endmacro()

foreach(raw IN LISTS lines)
  shown("${raw}" line)
  if(line MATCHES "^\\.EX")
    set(in_block ON)
  elseif(in_block AND line MATCHES "^\\.EE")
    finish_example()
    set(in_block OFF)
  elseif(in_block AND line MATCHES "^\\$ <typed>(.*)</typed>$")
    set(typed "${CMAKE_MATCH_1}")
    finish_example()
    set(command "${typed}")
  elseif(in_block AND line MATCHES "^\\$")
    finish_example()
  elseif(in_block AND NOT command STREQUAL "")
    # Typed text: the session's input; the terminal's echo of it and its Enter are dropped.
    if(line MATCHES "^(.*)<typed>(.*)</typed>$")
      set(before "${CMAKE_MATCH_1}")
      if(typed_input STREQUAL "")
        set(typed_input "${CMAKE_MATCH_2}")
      else()
        string(APPEND typed_input "\n${CMAKE_MATCH_2}")
      endif()
      string(APPEND expected "${before}")
    else()
      string(REPLACE "<typed>" "" line "${line}")
      string(REPLACE "</typed>" "" line "${line}")
      string(APPEND expected "${line}\n")
    endif()
  endif()
endforeach()

if(examples EQUAL 0)
  message(FATAL_ERROR "manual_test.cmake: no example to run in ${MANUAL}")
endif()
if(failures)
  message(FATAL_ERROR "The manual's examples are not the programs' output:${failures}")
endif()
message(STATUS "${MANUAL}: ${examples} examples, each the programs' own output")
