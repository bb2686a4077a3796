# Writes the page's index.html from index.html.in: a choice, a script and a section of what it
# does for each program, the last in the program's own --help words, taken from the program
# itself so that the page and --help never differ.
#
#   cmake -DNODE=node -DPROGRAMS="pwcalc;costab" -DPROGRAM_DIR=<dir of the .js> \
#         -DTEMPLATE=index.html.in -DOUTPUT=index.html -P make_page.cmake
set(PROGRAM_OPTIONS "")
set(PROGRAM_HELP "")
set(PROGRAM_SCRIPTS "")
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND ${NODE} ${PROGRAM_DIR}/${program}.js --help
                  OUTPUT_VARIABLE help RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${program}.js --help failed: ${result}")
  endif()
  string(REPLACE "\r\n" "\n" help "${help}")
  string(STRIP "${help}" help)
  string(REPLACE "&" "&amp;" help "${help}")
  string(REPLACE "<" "&lt;" help "${help}")
  string(REPLACE ">" "&gt;" help "${help}")
  # The help's last line names the manual beside the page: a link to it.
  string(REPLACE " ${program}.txt," " <a href=\"${program}.txt\">${program}.txt</a>," help
                 "${help}")
  string(APPEND PROGRAM_OPTIONS "      <option value=\"${program}\">${program}</option>\n")
  string(APPEND PROGRAM_HELP "  <h3>${program}</h3>\n<pre class=\"help\">${help}</pre>\n")
  string(APPEND PROGRAM_SCRIPTS "<script src=\"${program}.js\"></script>\n")
endforeach()
string(STRIP "${PROGRAM_OPTIONS}" PROGRAM_OPTIONS)
set(PROGRAM_OPTIONS "      ${PROGRAM_OPTIONS}")
string(STRIP "${PROGRAM_HELP}" PROGRAM_HELP)
set(PROGRAM_HELP "  ${PROGRAM_HELP}")
string(STRIP "${PROGRAM_SCRIPTS}" PROGRAM_SCRIPTS)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
