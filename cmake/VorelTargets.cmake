# Helpers that keep every area's CMakeLists short and alike.
include_guard(GLOBAL)

# vorel_library(<target> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# One static library per folder; headers are included from the repository root.
function(vorel_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# vorel_test(<target> LABEL <area> [REPEAT_SHARDS <n>] SOURCES ... LIBS ...)
# A GoogleTest executable whose tests are registered with CTest under the area's label.
function(vorel_test target)
  cmake_parse_arguments(ARG "" "LABEL;REPEAT_SHARDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} vorel_testsupport GTest::gmock GTest::gtest_main)
  # Sanitizer builds unload no library and give every allocation guard zones:
  # the few checks that cannot hold there test VOREL_SANITIZE.
  if(VOREL_SANITIZE)
    target_compile_definitions(${target} PRIVATE VOREL_SANITIZE)
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 120)
  # The whole program once more, twice over in one process: state that one
  # test leaves behind fails the next repetition. A large program repeats in
  # shards, each its own process and entry, so that no entry's time grows with
  # the program's size and a loaded machine still ends each within its limit.
  if(NOT ARG_REPEAT_SHARDS)
    add_test(NAME ${target}.repeat COMMAND ${target} --gtest_repeat=2 --gtest_brief=1)
    set_tests_properties(${target}.repeat PROPERTIES LABELS "${ARG_LABEL};repeat" TIMEOUT 600)
    return()
  endif()
  math(EXPR last "${ARG_REPEAT_SHARDS} - 1")
  foreach(index RANGE ${last})
    add_test(NAME ${target}.repeat.${index} COMMAND ${target} --gtest_repeat=2 --gtest_brief=1)
    set_tests_properties(${target}.repeat.${index} PROPERTIES
      LABELS "${ARG_LABEL};repeat" TIMEOUT 600
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_REPEAT_SHARDS};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# vorel_bench(<target> SOURCES ... LIBS ...)
function(vorel_bench target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  # Each benchmark runs once, briefly, with the tests, so that none rots.
  if(VOREL_BUILD_TESTS)
    add_test(NAME ${target}.brief COMMAND ${target} --benchmark_min_time=0.01)
    set_tests_properties(${target}.brief PROPERTIES LABELS bench TIMEOUT 300)
  endif()
endfunction()
