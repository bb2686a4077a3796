# Copies a script of the page into the site without its comment lines and indentation, which the
# browser need not download: each line's code stays on its own line, as it is.
#
#   cmake -DINPUT=console.js -DOUTPUT=site/console.js -P strip_script.cmake
file(READ ${INPUT} text)
string(REGEX REPLACE "\n[ ]*//[^\n]*" "" text "\n${text}")
string(REGEX REPLACE "\n[ ]+" "\n" text "${text}")
string(REGEX REPLACE "^\n" "" text "${text}")
file(WRITE ${OUTPUT} "${text}")
