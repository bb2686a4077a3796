# The project's programs. Each NAME of RTL_PROGRAMS (CMakeLists.txt) is one main block in
# src/NAME.cpp, with its manual page docs/man/NAME.1 and its end-to-end cases
# tests/e2e/NAME.cases. rtl_add_program below makes the program and its install rule; the manual
# pages and the package (cmake/install.cmake, cmake/package.cmake), the end-to-end tests
# (tests/CMakeLists.txt) and the packaging check (.ci/package-check.sh, through programs.txt in
# the build tree) read the same list.

# On Linux the programs are linked statically: a run then maps and relocates no shared library,
# which would otherwise cost forty times the instructions of the programs' own work (and, with
# only the C library shared, still 3.7 times pwcalc's whole static run; docs/performance.md). The
# Debian package says so to lintian (cmake/debian/lintian-overrides.in). The sanitizers'
# run-times need dynamic linking, and so does valgrind's memcheck, which can follow the heap only
# where it replaces the shared C library's malloc. (The Windows toolchain links statically
# already.)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang"
   AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize"
   AND NOT RTL_E2E_VALGRIND)
  set(RTL_STATIC_PROGRAMS ON)
else()
  set(RTL_STATIC_PROGRAMS OFF)
endif()

# rtl_project_definitions(TARGET): what the code may know of the project, as macros from
# project() and the install layout, and from nowhere else: RTL_PROJECT_VERSION ("0.2.0"), the
# version that --version shows, and RTL_PROJECT_DOC_DIR ("share/doc/pwcalc"), the documents'
# folder below the install prefix, which --help names where there is no man. Given to the options
# module (src/rtl/program/options.cpp) and to the end-to-end driver.
function(rtl_project_definitions target)
  target_compile_definitions(${target} PRIVATE RTL_PROJECT_VERSION="${PROJECT_VERSION}"
                                               RTL_PROJECT_DOC_DIR="${CMAKE_INSTALL_DOCDIR}")
endfunction()

# rtl_add_program(NAME): the program NAME from src/NAME.cpp on UTypes and the run-time layer,
# with the project's warnings, linked by the rule above, installed into bin.
function(rtl_add_program name)
  add_executable(${name} ${PROJECT_SOURCE_DIR}/src/${name}.cpp)
  target_link_libraries(${name} PRIVATE UTypes rtl_program)
  rtl_set_warnings(${name})
  # Every run-time statement of a main block is a call of its own that returns into the block,
  # also the last one and also where two branches end alike: the address it returns to, which the
  # error report's offset names, then lies in the statement's own line, not in the block's caller
  # nor in another line. (Clang merges no calls of the run-time's reporting routines, which are
  # declared so; GCC merges calls in its tail-merging passes.)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${name} PRIVATE -fno-optimize-sibling-calls)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -fno-crossjumping -fno-tree-tail-merge)
  endif()
  if(RTL_STATIC_PROGRAMS)
    target_link_options(${name} PRIVATE -static)
  endif()
  # In a WebAssembly build the program is a factory that the web page calls for every run (and
  # that runs at once under Node.js); a read waits for the page's console through Asyncify: the
  # program's stack is put aside while the page waits for Enter, and taken up again. The page
  # (web/) is what is installed.
  if(EMSCRIPTEN)
    target_link_options(${name} PRIVATE
      -sASYNCIFY -sASYNCIFY_IMPORTS=[rtl_web_read,rtl_web_exit]
      -sMODULARIZE -sEXPORT_NAME=${name}Program -sENVIRONMENT=web,node
      "SHELL:--extern-post-js ${PROJECT_SOURCE_DIR}/web/run_under_node.js")
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS
                 ${PROJECT_SOURCE_DIR}/web/run_under_node.js)
    return()
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped install (`cmake --install --strip`, and the packages, CPACK_STRIP_FILES) also drops
  # what Debian's own tools remove from a program beyond the symbols: the .comment section, which
  # names the compilers, and .note.
  if(CMAKE_OBJCOPY AND NOT WIN32)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                                --remove-section=.note
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${name}\"
                        COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endif()
endfunction()

# The list for the scripts that check what was built (one name a line).
list(JOIN RTL_PROGRAMS "\n" _programs_lines)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/programs.txt CONTENT "${_programs_lines}\n")
unset(_programs_lines)

# rtl_manual_pages(DIR FORM OUT_FILES): each program's manual page rendered at build time from
# the same docs/man/NAME.1 that man reads, for the platforms without man. FORM txt: plain UTF-8
# text, DIR/NAME.txt (groff, cmake/render_manual.cmake), for the Windows ZIP. FORM html: a page of
# the web site, DIR/NAME.html (mandoc, web/make_manual.cmake), with the site's stylesheets
# (site.css, manual.css) and icon (favicon.svg), which the web page uses too. OUT_FILES names the
# list of the files made.
function(rtl_manual_pages dir form out_files)
  set(web ${PROJECT_SOURCE_DIR}/web)
  set(files "")
  if(form STREQUAL "txt")
    find_program(RTL_GROFF groff REQUIRED)
    mark_as_advanced(RTL_GROFF)
    set(render -DGROFF=${RTL_GROFF} -P ${PROJECT_SOURCE_DIR}/cmake/render_manual.cmake)
    set(render_files ${PROJECT_SOURCE_DIR}/cmake/render_manual.cmake)
  elseif(form STREQUAL "html")
    find_program(RTL_MANDOC mandoc REQUIRED)
    mark_as_advanced(RTL_MANDOC)
    string(REPLACE ";" "\\;" programs "${RTL_PROGRAMS}")
    set(render -DMANDOC=${RTL_MANDOC} -DPROGRAMS=${programs} -DTEMPLATE=${web}/manual.html.in
               -P ${web}/make_manual.cmake)
    set(render_files ${web}/manual.html.in ${web}/make_manual.cmake)
    set(assets site.css manual.css favicon.svg)
    list(TRANSFORM assets PREPEND ${web}/ OUTPUT_VARIABLE sources)
    list(TRANSFORM assets PREPEND ${dir}/ OUTPUT_VARIABLE files)
    add_custom_command(
      OUTPUT ${files}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${CMAKE_COMMAND} -E copy ${sources} ${dir}
      DEPENDS ${sources}
      VERBATIM)
  else()
    message(FATAL_ERROR "rtl_manual_pages: no form ${form}; txt or html")
  endif()
  foreach(program IN LISTS RTL_PROGRAMS)
    set(page ${PROJECT_SOURCE_DIR}/docs/man/${program}.1)
    set(output ${dir}/${program}.${form})
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DPAGE=${page} -DOUTPUT=${output} ${render}
      DEPENDS ${page} ${render_files}
      VERBATIM)
    list(APPEND files ${output})
  endforeach()
  set(${out_files} ${files} PARENT_SCOPE)
endfunction()
