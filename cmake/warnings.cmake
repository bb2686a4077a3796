# The project's warning set, applied to every target it builds. Warnings are errors for tests
# (see rtl_add_test) and for CI builds that set RTL_WERROR.
#
# The flags are GCC's and Clang's. Another compiler gets none of them, so that it can configure
# and build; the warning check is then the GCC and Clang builds'.
option(RTL_WERROR "Treat warnings as errors in every target" OFF)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(RTL_WARNINGS -Wall -Wextra -Wpedantic -Wshadow
                   -Wold-style-cast -Wcast-qual -Wnon-virtual-dtor -Wundef)
  # Added to RTL_WARNINGS where warnings are errors.
  set(RTL_WARNINGS_AS_ERRORS -Werror)
else()
  set(RTL_WARNINGS "")
  set(RTL_WARNINGS_AS_ERRORS "")
endif()

function(rtl_set_warnings target)
  target_compile_options(${target} PRIVATE ${RTL_WARNINGS})
  if(RTL_WERROR)
    target_compile_options(${target} PRIVATE ${RTL_WARNINGS_AS_ERRORS})
  endif()
endfunction()
