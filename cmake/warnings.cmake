# The project's warning set, applied to every target it builds, and the only place that names its
# flags. Warnings are errors for the tests, the tools that check (rtl_set_warnings(... ERRORS))
# and for CI builds that set RTL_WERROR.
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

# rtl_set_warnings(TARGET [ERRORS]): the warnings on TARGET; with ERRORS, as errors in every build.
function(rtl_set_warnings target)
  cmake_parse_arguments(ARG "ERRORS" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE ${RTL_WARNINGS})
  if(RTL_WERROR OR ARG_ERRORS)
    target_compile_options(${target} PRIVATE ${RTL_WARNINGS_AS_ERRORS})
  endif()
endfunction()
