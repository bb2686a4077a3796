# Both converters (the rtl_convert library: real -> text and text -> real) allocate nothing,
# whatever the input: no object of the library refers to an allocation function. Run as
#   cmake -DNM=<nm> -DLIBRARY=<librtl_convert.a> -P real_text_allocations.cmake
execute_process(COMMAND ${NM} -u ${LIBRARY} OUTPUT_VARIABLE undefined RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
# operator new and new[] in every form (_Znw..., _Zna...), the C allocators, and the string
# duplicators that allocate.
string(REGEX MATCHALL "[ \t_](_Zn[wa][A-Za-z0-9_]*|malloc|calloc|realloc|aligned_alloc|posix_memalign|strdup|strndup)[\r\n]"
       found "${undefined}")
if(found)
  message(FATAL_ERROR "the converters refer to allocation functions:\n${found}")
endif()
