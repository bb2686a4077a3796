# The project's warning set, applied to every target it builds. Warnings are errors for tests
# (see rtl_add_test) and for CI builds that set RTL_WERROR.
option(RTL_WERROR "Treat warnings as errors in every target" OFF)

set(RTL_WARNINGS -Wall -Wextra -Wpedantic -Wshadow
                 -Wold-style-cast -Wcast-qual -Wnon-virtual-dtor -Wundef)

function(rtl_set_warnings target)
  target_compile_options(${target} PRIVATE ${RTL_WARNINGS})
  if(RTL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
