# Writes the page's index.html from index.html.in, with each program's --help text where the
# template names it (@PWCALC_HELP@, @COSTAB_HELP@): the page says what the programs do in the
# words the programs themselves use, from the one place those words are kept.
#
#   cmake -DNODE=node -DPROGRAMS="pwcalc;costab" -DPROGRAM_DIR=<dir of the .js> \
#         -DTEMPLATE=index.html.in -DOUTPUT=index.html -P make_page.cmake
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
  string(TOUPPER "${program}_HELP" variable)
  set(${variable} "${help}")
endforeach()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
