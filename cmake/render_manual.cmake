# cmake -DGROFF=groff -DPAGE=page.1 -DOUTPUT=page.txt -P render_manual.cmake
# Renders a manual page as plain UTF-8 text for a system without man: no bold or underline by
# overstriking or escape codes, CR LF line ends, and a byte-order mark so that any Windows editor
# reads it as UTF-8.
execute_process(COMMAND ${GROFF} -k -man -Tutf8 -P-cbou ${PAGE}
                OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "groff failed on ${PAGE} (${result}): ${errors}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 bom)
file(WRITE ${OUTPUT} "${bom}${text}")
