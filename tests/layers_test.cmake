# The layer rule of the run-time, checked on every #include of a source tree:
#
#   cmake -DSOURCE_DIR=<dir holding rtl/, UTypes.*, the programs> -P layers_test.cmake
#
# Layers, lowest first: rtl/base, rtl/extended, rtl/convert, rtl/io, rtl/program, then UTypes,
# then the programs (with headers of their own, such as costab_table.h). A file may include
# headers of its own layer and of the layers below it, never above. Angle-bracket includes are
# the C++ standard library's, except in the three files of the OS seam (rtl/io/os_posix.cpp,
# rtl/io/os_win32.cpp, rtl/io/os_web.cpp), which alone may include system headers. Compiler
# extensions are spelled only in rtl/base/compiler.h. The inexact flag is raised only by the
# round-and-pack routines (rtl/extended/extended_round_pack.*): a rounding anywhere else is a
# rounding of its own. A layer's internal headers (named
# *_internal.h) are reached only from inside that layer, directly or through any chain of
# includes, except where `internal_readers` below opens one to a named layer. Every breach is
# listed; any breach fails the run.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "layers_test.cmake: pass -DSOURCE_DIR=<dir>")
endif()

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

set(layers base extended convert io program UTypes programs)

# The layer of a path below SOURCE_DIR, a file's own or a quoted include's (both are written from
# there: "rtl/io/stream.h", "UTypes.h", "costab_table.h"): the index into `layers`, or -1.
function(layer_of path out)
  if(path MATCHES "^rtl/([a-z_]+)/")
    list(FIND layers "${CMAKE_MATCH_1}" index)
  elseif(path MATCHES "^UTypes\\.")
    list(FIND layers UTypes index)
  elseif(path MATCHES "^[a-z_]+\\.(h|cpp)$")
    list(FIND layers programs index)
  else()
    set(index -1)
  endif()
  set(${out} ${index} PARENT_SCOPE)
endfunction()

# The C++ standard library headers the layer may use.
set(standard_headers
    algorithm array atomic bit cassert cerrno climits cmath compare concepts cstddef cstdint
    cstdio cstdlib cstring exception initializer_list iterator limits memory new optional
    string_view type_traits utility)
set(seam_files rtl/io/os_posix.cpp rtl/io/os_win32.cpp rtl/io/os_web.cpp)
# Internal headers that one more layer may reach, as "header=layer": the reader rounds with the
# extended type's own round-and-pack routines.
set(internal_readers "rtl/extended/extended_internal.h=convert")
set(compiler_file rtl/base/compiler.h)
set(round_pack_files rtl/extended/extended_round_pack.h rtl/extended/extended_round_pack.cpp)
# A raise of the inexact flag: RaiseFlags(... kFloatInexact ...) or RaiseFlagsIf<kFloatInexact>.
set(inexact_pattern "Raise[A-Za-z]*[(<][^;]*kFloatInexact")
# The spellings of compiler extensions: intrinsics, the 128-bit type, attributes, assembly.
set(extension_pattern "__builtin_|__int128|__asm|asm[ \t]*\\(|__attribute__|\\[\\[gnu::|\\[\\[clang::|__declspec|_BitScan|__extension__")

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
list(SORT sources)
if(NOT sources)
  message(FATAL_ERROR "layers_test.cmake: no source file below ${SOURCE_DIR}")
endif()
set(breaches "")
foreach(relative IN LISTS sources)
  layer_of(${relative} file_layer)
  if(file_layer LESS 0)
    string(APPEND breaches "  ${relative}: a file in no layer\n")
    continue()
  endif()
  list(GET layers ${file_layer} file_layer_name)
  file(STRINGS ${SOURCE_DIR}/${relative} lines)
  set(line_number 0)
  foreach(line IN LISTS lines)
    math(EXPR line_number "${line_number} + 1")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(header ${CMAKE_MATCH_1})
      string(MAKE_C_IDENTIFIER "${relative}" id)
      list(APPEND includes_${id} "${header}")
      list(APPEND include_lines_${id} ${line_number})
      layer_of(${header} include_layer)
      if(include_layer LESS 0)
        string(APPEND breaches "  ${relative}:${line_number}: \"${header}\" is in no layer\n")
      elseif(include_layer GREATER file_layer)
        list(GET layers ${include_layer} include_layer_name)
        string(APPEND breaches
               "  ${relative}:${line_number}: ${file_layer_name} includes \"${header}\" of the "
               "higher layer ${include_layer_name}\n")
      endif()
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
      set(header ${CMAKE_MATCH_1})
      list(FIND standard_headers "${header}" standard)
      list(FIND seam_files "${relative}" in_seam)
      if(standard LESS 0 AND in_seam LESS 0)
        string(APPEND breaches
               "  ${relative}:${line_number}: <${header}> is no standard C++ header; only the OS "
               "seam includes system headers\n")
      endif()
    endif()
    if(NOT relative STREQUAL compiler_file AND line MATCHES "${extension_pattern}")
      string(STRIP "${line}" shown)
      string(APPEND breaches
             "  ${relative}:${line_number}: a compiler extension outside ${compiler_file}: "
             "${shown}\n")
    endif()
    list(FIND round_pack_files "${relative}" in_round_pack)
    if(in_round_pack LESS 0 AND line MATCHES "${inexact_pattern}")
      string(STRIP "${line}" shown)
      string(APPEND breaches
             "  ${relative}:${line_number}: inexact raised outside the round-and-pack routines: "
             "${shown}\n")
    endif()
  endforeach()
endforeach()

# Every header a file reaches through `header`, itself included: the quoted includes of the tree,
# followed to the end.
function(headers_reached header out)
  set(reached "")
  set(pending "${header}")
  while(pending)
    list(POP_FRONT pending next)
    list(FIND reached "${next}" seen)
    if(seen GREATER_EQUAL 0)
      continue()
    endif()
    list(APPEND reached "${next}")
    string(MAKE_C_IDENTIFIER "${next}" id)
    list(APPEND pending ${includes_${id}})
  endwhile()
  set(${out} "${reached}" PARENT_SCOPE)
endfunction()

foreach(relative IN LISTS sources)
  layer_of(${relative} file_layer)
  if(file_layer LESS 0)
    continue()
  endif()
  list(GET layers ${file_layer} file_layer_name)
  string(MAKE_C_IDENTIFIER "${relative}" id)
  set(index 0)
  foreach(header IN LISTS includes_${id})
    list(GET include_lines_${id} ${index} line_number)
    math(EXPR index "${index} + 1")
    headers_reached("${header}" reached)
    foreach(internal IN LISTS reached)
      layer_of("${internal}" internal_layer)
      if(NOT internal MATCHES "_internal\\.h$" OR internal_layer LESS 0
         OR internal_layer EQUAL file_layer)
        continue()
      endif()
      list(FIND internal_readers "${internal}=${file_layer_name}" opened)
      if(opened GREATER_EQUAL 0)
        continue()
      endif()
      list(GET layers ${internal_layer} internal_layer_name)
      if(internal STREQUAL header)
        set(way "")
      else()
        set(way " through \"${header}\"")
      endif()
      string(APPEND breaches
             "  ${relative}:${line_number}: ${file_layer_name} reaches \"${internal}\"${way}, "
             "internal to the layer ${internal_layer_name}\n")
    endforeach()
  endforeach()
endforeach()

if(breaches)
  message(FATAL_ERROR "The layer rule is broken:\n${breaches}")
endif()
list(LENGTH sources count)
message(STATUS "layers: ${count} files, every include points down or across, no internal "
               "header leaves its layer")
