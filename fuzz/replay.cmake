# Each fuzz target's seed corpus (fuzz/corpus/<target>/) replayed as a CTest test,
# fuzz_replay.<target>: the target's own check on every seed, with replay_main.cpp in place of
# libFuzzer's main, so that any compiler runs it and no libFuzzer is needed. Included by
# tests/CMakeLists.txt in native builds; the `fuzz` preset builds the same targets for libFuzzer
# (fuzz/CMakeLists.txt).

# rtl_add_fuzz_replay(TARGET): TARGET.cpp of fuzz/ as TARGET_replay, and its test.
function(rtl_add_fuzz_replay target)
  add_executable(${target}_replay ${PROJECT_SOURCE_DIR}/fuzz/${target}.cpp
                                  ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
  target_link_libraries(${target}_replay PRIVATE rtl rtl_test_support)
  rtl_set_warnings(${target}_replay ERRORS)
  add_test(NAME fuzz_replay.${target}
           COMMAND ${target}_replay ${PROJECT_SOURCE_DIR}/fuzz/corpus/${target})
endfunction()

rtl_add_fuzz_replay(fuzz_real_read)
rtl_add_fuzz_replay(fuzz_real_text)
rtl_add_fuzz_replay(fuzz_pwcalc_input)
# The extended type against the x87 unit: on x86 hosts only, as its fuzz target.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|amd64")
  rtl_add_fuzz_replay(fuzz_extended)
endif()
