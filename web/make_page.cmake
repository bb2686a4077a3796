# Writes the page's index.html from index.html.in: for each program a choice (with what it waits
# for at each read, for the hint under the console) and a section of what it does, both in the
# words of programs.json, written for the page, and a link to its manual page on the site.
#
#   cmake -DPROGRAMS="pwcalc;costab" -DTEXTS=programs.json -DMANUALS="pwcalc.html;costab.html" \
#         -DTEMPLATE=index.html.in -DOUTPUT=index.html -P make_page.cmake
file(READ ${TEXTS} texts)
set(PROGRAM_OPTIONS "")
set(PROGRAM_ABOUT "")
foreach(program IN LISTS PROGRAMS)
  string(JSON about_lines GET "${texts}" ${program} about)
  string(JSON waits GET "${texts}" ${program} waits)
  string(JSON about_count LENGTH "${about_lines}")
  math(EXPR last "${about_count} - 1")
  set(about "")
  foreach(i RANGE ${last})
    string(JSON line GET "${about_lines}" ${i})
    string(APPEND about "\n    ${line}")
  endforeach()
  # The manual page the site has for it, whatever its form.
  set(manual "")
  foreach(file IN LISTS MANUALS)
    if(file MATCHES "^${program}\\.")
      set(manual ${file})
    endif()
  endforeach()
  if(manual STREQUAL "")
    message(FATAL_ERROR "no manual page for ${program} among ${MANUALS}")
  endif()
  # One line of JSON in an attribute: its quotes as entities.
  string(REGEX REPLACE "[\n ]+" " " waits "${waits}")
  string(REPLACE "\"" "&quot;" waits "${waits}")
  string(APPEND PROGRAM_OPTIONS
         "      <option value=\"${program}\" data-waits=\"${waits}\">${program}</option>\n")
  string(APPEND PROGRAM_ABOUT "  <h3>${program}</h3>\n  <p>${about}\n    Its manual page: "
         "<a href=\"${manual}\">${program}(1)</a>.</p>\n")
endforeach()
string(STRIP "${PROGRAM_OPTIONS}" PROGRAM_OPTIONS)
set(PROGRAM_OPTIONS "      ${PROGRAM_OPTIONS}")
string(STRIP "${PROGRAM_ABOUT}" PROGRAM_ABOUT)
set(PROGRAM_ABOUT "  ${PROGRAM_ABOUT}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
