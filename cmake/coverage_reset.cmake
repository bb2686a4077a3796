# cmake -DDIR=<build folder> -P coverage_reset.cmake: removes the coverage counts (*.gcda) of
# earlier runs, so that the next report shows one run of the suite.
file(GLOB_RECURSE rtl_counts "${DIR}/*.gcda")
if(rtl_counts)
  file(REMOVE ${rtl_counts})
endif()
