# Writes a manual page of the site, NAME.html, from docs/man/NAME.1: mandoc's HTML of the page in
# manual.html.in, titled and described by the page's NAME line, with each other program's name in
# it (NAME(1)) a link to that program's manual beside it.
#
#   cmake -DMANDOC=mandoc -DPAGE=docs/man/pwcalc.1 -DPROGRAMS="pwcalc;costab" \
#         -DTEMPLATE=manual.html.in -DOUTPUT=pwcalc.html -P make_manual.cmake
execute_process(COMMAND ${MANDOC} -T html -O fragment ${PAGE}
                OUTPUT_VARIABLE MANUAL ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "mandoc failed on ${PAGE} (${result}): ${errors}")
endif()
# In an example block mandoc marks a line that starts with blanks by a line break of its own,
# which the block's <pre> would show as an empty line.
string(REPLACE "\n<br/>\n" "\n" MANUAL "${MANUAL}")
file(READ ${PAGE} source)
if(NOT source MATCHES "\n\\.SH NAME\n([^\n]+)\n")
  message(FATAL_ERROR "${PAGE} has no NAME line")
endif()
set(name_line "${CMAKE_MATCH_1}")
string(REPLACE "\\-" "-" name_line "${name_line}")
string(REPLACE "&" "&amp;" name_line "${name_line}")
string(REPLACE "<" "&lt;" name_line "${name_line}")
string(REPLACE "\"" "&quot;" name_line "${name_line}")
string(REGEX REPLACE "^([^ ]+) - " "\\1(1): " TITLE "${name_line}")
set(DESCRIPTION "The manual page of ${TITLE}.")
get_filename_component(this_program ${PAGE} NAME_WE)
foreach(program IN LISTS PROGRAMS)
  if(program STREQUAL this_program)
    continue()
  endif()
  string(REPLACE "<b>${program}</b>(1)" "<a href=\"${program}.html\"><b>${program}</b>(1)</a>"
                 MANUAL "${MANUAL}")
endforeach()
string(STRIP "${MANUAL}" MANUAL)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
