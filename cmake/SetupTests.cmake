# The test bench.
#
# setup_add_test(NAME SOURCES src... [LIBS lib...] [ARGS arg...]
#                [TIMEOUT seconds] [NO_MAIN])
#
# Native build: one test NAME.native. Windows build: one executable run under
# Wine in both prefixes, as tests NAME.win64 (WOW64) and NAME.win32. Every
# test has a time limit; a crash or a hang fails the test and never stops the
# run.
#
# Every Windows program of the bench runs with the Xvfb display, whether it
# opens windows or not. Wine keeps one desktop per prefix, started by the
# first program that needs it and ended a second after the last one leaves:
# a program without a display starts it without one, and until it ends no
# program of that prefix can create a window (a dialog test then failed
# when it ran beside a test that only used COM).

if(SETUP_WINDOWS)
  set(SETUP_WINE_DIR ${CMAKE_BINARY_DIR}/wine)
  set(SETUP_WINE_RUN ${CMAKE_SOURCE_DIR}/tests/wine/run.sh)
  set(SETUP_PREFIXES win64 win32)
  foreach(prefix ${SETUP_PREFIXES})
    add_test(NAME bench.${prefix}.up
             COMMAND ${CMAKE_SOURCE_DIR}/tests/wine/prefix.sh up ${SETUP_WINE_DIR} ${prefix})
    add_test(NAME bench.${prefix}.down
             COMMAND ${CMAKE_SOURCE_DIR}/tests/wine/prefix.sh down ${SETUP_WINE_DIR} ${prefix})
    # The display outlives the prefix's programs: its cleanup waits for theirs.
    set_tests_properties(bench.${prefix}.up PROPERTIES FIXTURES_SETUP wine_${prefix}
                         FIXTURES_REQUIRED xvfb TIMEOUT 900)
    set_tests_properties(bench.${prefix}.down PROPERTIES FIXTURES_CLEANUP wine_${prefix}
                         FIXTURES_REQUIRED xvfb TIMEOUT 60)
  endforeach()
  # A copy of the 32-bit prefix whose screen has 144 pixels per inch (150 %),
  # for the dialog's layout and pictures there. One copy serves: the setup
  # program is 32-bit and drawn by the same 32-bit user32 and gdi32 in both
  # prefixes, and this prefix is the smaller one to copy.
  set(SETUP_DPI_PREFIX win32-144dpi)
  add_test(NAME bench.${SETUP_DPI_PREFIX}.up
           COMMAND ${CMAKE_SOURCE_DIR}/tests/wine/prefix.sh up ${SETUP_WINE_DIR} ${SETUP_DPI_PREFIX})
  add_test(NAME bench.${SETUP_DPI_PREFIX}.down
           COMMAND ${CMAKE_SOURCE_DIR}/tests/wine/prefix.sh down ${SETUP_WINE_DIR} ${SETUP_DPI_PREFIX})
  set_tests_properties(bench.${SETUP_DPI_PREFIX}.up PROPERTIES FIXTURES_SETUP wine_${SETUP_DPI_PREFIX}
                       FIXTURES_REQUIRED "wine_win32;xvfb" TIMEOUT 900)
  set_tests_properties(bench.${SETUP_DPI_PREFIX}.down PROPERTIES
                       FIXTURES_CLEANUP wine_${SETUP_DPI_PREFIX} FIXTURES_REQUIRED xvfb TIMEOUT 60)
  add_test(NAME bench.xvfb.up COMMAND ${CMAKE_SOURCE_DIR}/tests/wine/xvfb.sh up ${SETUP_WINE_DIR})
  add_test(NAME bench.xvfb.down COMMAND ${CMAKE_SOURCE_DIR}/tests/wine/xvfb.sh down ${SETUP_WINE_DIR})
  set_tests_properties(bench.xvfb.up PROPERTIES FIXTURES_SETUP xvfb TIMEOUT 60)
  set_tests_properties(bench.xvfb.down PROPERTIES FIXTURES_CLEANUP xvfb TIMEOUT 60)
endif()

# Registers a test program that is already built (a target) with the bench.
# FILE names the program when it is not the target's own file (a setup
# executable made from the target by add_setup_executable).
function(setup_register_test name target)
  cmake_parse_arguments(T "RAW" "TIMEOUT;FILE" "ARGS" ${ARGN})
  if(NOT T_FILE)
    set(T_FILE $<TARGET_FILE:${target}>)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT ${SETUP_TEST_TIMEOUT})
  endif()
  if(T_RAW)
    set(gtest_flag "")
  else()
    set(gtest_flag --gtest)
  endif()
  if(SETUP_WINDOWS)
    foreach(prefix ${SETUP_PREFIXES})
      add_test(NAME ${name}.${prefix}
               COMMAND ${SETUP_WINE_RUN} ${gtest_flag} ${SETUP_WINE_DIR} ${prefix}
                       ${T_FILE} ${T_ARGS})
      set_tests_properties(${name}.${prefix} PROPERTIES
        FIXTURES_REQUIRED "wine_${prefix};xvfb" TIMEOUT ${T_TIMEOUT} LABELS "windows;${prefix}")
    endforeach()
  else()
    add_test(NAME ${name}.native COMMAND ${T_FILE} ${T_ARGS})
    set_tests_properties(${name}.native PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS native)
  endif()
endfunction()

function(setup_add_test name)
  cmake_parse_arguments(T "NO_MAIN" "TIMEOUT" "SOURCES;LIBS;ARGS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE setup_options ${T_LIBS} gmock gtest)
  if(NOT T_NO_MAIN)
    target_link_libraries(${name} PRIVATE setup_test_main)
  endif()
  set(extra)
  if(T_TIMEOUT)
    list(APPEND extra TIMEOUT ${T_TIMEOUT})
  endif()
  setup_register_test(${name} ${name} ${extra} ARGS ${T_ARGS})
endfunction()

# setup_add_fuzzer(NAME SOURCES src... LIBS lib... CORPUS dir)
#
# A libFuzzer target (native build with SETUP_FUZZERS) and a test
# NAME.replay.native that runs every input of the seed corpus once, so CI
# replays the corpus on every run. Fuzz longer by hand:
#   build/native/tests/fuzz/NAME -max_total_time=1800 NEW_CORPUS_DIR CORPUS_DIR
function(setup_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(SETUP_WINDOWS OR NOT SETUP_FUZZERS)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE setup_options ${F_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_test(NAME ${name}.replay.native COMMAND ${name} -runs=0 ${F_CORPUS})
  set_tests_properties(${name}.replay.native PROPERTIES TIMEOUT ${SETUP_TEST_TIMEOUT}
                       LABELS "native;fuzz")
endfunction()
