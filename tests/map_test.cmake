# The map of the code (docs/architecture.md) names only what exists:
#
#   cmake -DMAP=docs/architecture.md -DROOT=<the project's top folder> -P map_test.cmake
#
# - Every file or folder the map names in backticks exists: a path with a folder from ROOT, a bare
#   name beside the folder last named on its line (`src/rtl/io/`, `stream.*`), else at ROOT, else
#   anywhere in the tree; a name with `*` stands for at least one file.
# - Every identifier the map names in backticks at the head of the parenthesis right after a
#   file (`real_text_internal.h` (`RoundHalfAway`, ...)) is defined in that file.
# - In a drawn block (```), every file named (`stream.cpp`) exists, and the identifier written
#   after it (`stream.cpp  TextIn::ReadReal`) is defined in it.
# "Defined" means: a line that starts in the first column declares the name and opens its body
# (`{` before any `;`), or introduces it as a type, a constant or a macro.
cmake_minimum_required(VERSION 3.25)

if(NOT MAP OR NOT ROOT)
  message(FATAL_ERROR "map_test.cmake: pass -DMAP=<map> -DROOT=<dir>")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

file(READ ${MAP} text)
# One list element a line; brackets and semicolons are kept out of the list syntax.
string(REPLACE ";" "<semicolon>" text "${text}")
string(REPLACE "[" "<open>" text "${text}")
string(REPLACE "]" "<close>" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

# Every file of the tree by name, for the bare names no folder places (build folders left out).
file(GLOB_RECURSE tree RELATIVE ${ROOT} ${ROOT}/*)
list(FILTER tree EXCLUDE REGEX "^(build|\\.git)/")

set(failures "")
set(checked_paths 0)
set(checked_names 0)

# The files a name of the map stands for, relative to ROOT (none when it names nothing).
# `folder` is the folder last named on the line, or "".
function(resolve name folder out)
  string(REGEX REPLACE "/$" "" bare "${name}")
  set(found "")
  set(candidates "")
  if(name MATCHES "/")
    list(APPEND candidates "${bare}")
  else()
    if(folder)
      list(APPEND candidates "${folder}/${bare}")
    endif()
    list(APPEND candidates "${bare}")
  endif()
  foreach(candidate IN LISTS candidates)
    file(GLOB matches RELATIVE ${ROOT} LIST_DIRECTORIES true ${ROOT}/${candidate})
    if(matches)
      set(found ${matches})
      break()
    endif()
  endforeach()
  if(NOT found AND NOT name MATCHES "/")
    string(REPLACE "." "\\." pattern "${bare}")
    string(REPLACE "*" "[^/]*" pattern "${pattern}")
    set(found ${tree})
    list(FILTER found INCLUDE REGEX "(^|/)${pattern}$")
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Whether a backticked text names a file or folder: a path, a file name with a known ending, a
# file name (lower case) with `*` for its ending, or a dot file.
function(is_path token out)
  if(token MATCHES "^[A-Za-z0-9_.*-]*/[A-Za-z0-9_./*-]*$"
     OR token MATCHES "^[A-Za-z0-9_-]+(\\.[A-Za-z0-9_-]+)*\\.(h|c|cpp|cmake|md|txt|sh|cases|hex|json|in)$"
     OR token MATCHES "^[a-z0-9_]+\\.?\\*$" OR token MATCHES "^\\.[a-z][a-z-]+$")
    set(${out} ON PARENT_SCOPE)
  else()
    set(${out} OFF PARENT_SCOPE)
  endif()
endfunction()

# Whether `name` (an identifier, possibly qualified: TextIn::ReadReal) is defined in any of
# `files`.
function(is_defined name files out)
  string(REGEX REPLACE "^.*::" "" last "${name}")
  string(REPLACE ":" "\\:" qualified "${name}")
  set(defined OFF)
  foreach(file IN LISTS files)
    if(IS_DIRECTORY ${ROOT}/${file})
      continue()
    endif()
    file(READ ${ROOT}/${file} source)
    set(source "\n${source}")
    # A function or method with its body; a type; a constant or variable; a macro; a template's
    # or class's member defined inside it (indented, with its body).
    if(source MATCHES "\n[A-Za-z_][^\n;{}]*[^A-Za-z0-9_:]${qualified}[ ]*\\([^;{]*\\{"
       OR source MATCHES "\n[A-Za-z_][^\n;{}]*[^A-Za-z0-9_]${qualified}[ ]*\\([^;{]*\\{"
       OR source MATCHES "\n(template <[^\n]*> )?(struct|class|enum|enum class|union|using|concept) ${last}[^A-Za-z0-9_]"
       OR source MATCHES "\n[ ]*(inline )?(constexpr|const|extern const) [^\n(]*[^A-Za-z0-9_]${last}[ ]*(=|\\{|\\[|\\;)"
       OR source MATCHES "\n#define ${last}[^A-Za-z0-9_]")
      set(defined ON)
      break()
    endif()
    if(name MATCHES "::")
      string(REGEX REPLACE "::[^:]*$" "" owner "${name}")
      string(REGEX REPLACE "^.*::" "" owner "${owner}")
      if(source MATCHES "\n(struct|class) ${owner}[^A-Za-z0-9_]"
         AND source MATCHES "\n[ ]+[A-Za-z_][^\n;{}]*[^A-Za-z0-9_]${last}[ ]*\\([^;{]*\\{")
        set(defined ON)
        break()
      endif()
    endif()
  endforeach()
  set(${out} ${defined} PARENT_SCOPE)
endfunction()

# Sets `files` to what `name` stands for (beside `folder`), counts the check and records its
# failure.
macro(check_exists name folder)
  resolve("${name}" "${folder}" files)
  math(EXPR checked_paths "${checked_paths} + 1")
  if(NOT files)
    string(APPEND failures "  ${MAP}:${line_number}: no file or folder \"${name}\"\n")
  endif()
endmacro()

# Counts the check of `name` in `files` (named `shown` on the map's line) and records its failure.
macro(check_defined name files shown)
  is_defined("${name}" "${files}" defined)
  math(EXPR checked_names "${checked_names} + 1")
  if(NOT defined)
    string(APPEND failures "  ${MAP}:${line_number}: \"${name}\" is not defined in ${shown}\n")
  endif()
endmacro()

set(line_number 0)
set(in_block OFF)
foreach(line IN LISTS lines)
  math(EXPR line_number "${line_number} + 1")
  string(REPLACE "<semicolon>" ";" line "${line}")
  string(REPLACE "<open>" "[" line "${line}")
  string(REPLACE "<close>" "]" line "${line}")
  if(line MATCHES "^```")
    if(in_block)
      set(in_block OFF)
    else()
      set(in_block ON)
    endif()
    continue()
  endif()

  if(in_block)
    # "file  Identifier": every file named, and the identifier after it where there is one.
    set(rest "${line}")
    while(rest MATCHES "([A-Za-z0-9_]+\\.(h|cpp))(.*)$")
      set(file_name "${CMAKE_MATCH_1}")
      set(rest "${CMAKE_MATCH_3}")
      check_exists("${file_name}" "")
      if(NOT files)
        continue()
      endif()
      if(rest MATCHES "^[ ]+([A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_][A-Za-z0-9_]*)*)([ ]|$)")
        check_defined("${CMAKE_MATCH_1}" "${files}" "${file_name}")
      endif()
    endwhile()
    continue()
  endif()

  # Prose and tables: the backticked texts in order, each path placed by the folder last named.
  set(folder "")
  set(rest "${line}")
  while(rest MATCHES "`([^`]+)`(.*)$")
    set(token "${CMAKE_MATCH_1}")
    set(rest "${CMAKE_MATCH_2}")
    is_path("${token}" path)
    if(NOT path)
      continue()
    endif()
    check_exists("${token}" "${folder}")
    if(NOT files)
      continue()
    endif()
    if(token MATCHES "/")
      if(token MATCHES "/$")
        string(REGEX REPLACE "/$" "" folder "${token}")
      else()
        get_filename_component(folder "${token}" DIRECTORY)
      endif()
    endif()
    # The identifiers at the head of the parenthesis right after a file.
    list(GET files 0 first)
    if(NOT IS_DIRECTORY "${ROOT}/${first}" AND rest MATCHES "^ \\(((`[A-Za-z_][A-Za-z0-9_:]*`(, | and |, and )?)+)")
      string(REGEX MATCHALL "`[A-Za-z_][A-Za-z0-9_:]*`" names "${CMAKE_MATCH_1}")
      foreach(quoted IN LISTS names)
        string(REPLACE "`" "" name "${quoted}")
        check_defined("${name}" "${files}" "${token}")
      endforeach()
    endif()
  endwhile()
endforeach()

if(failures)
  message(FATAL_ERROR "The map names what is not there:\n${failures}")
endif()
if(checked_paths EQUAL 0)
  message(FATAL_ERROR "map_test.cmake: ${MAP} names no file")
endif()
message(STATUS "map: ${checked_paths} files and ${checked_names} definitions found where named")
