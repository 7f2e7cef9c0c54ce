# The ThreadSanitizer build makes only the programs of the tests labelled tsan
# (target tessmar_tsan_tests).
add_custom_target(tessmar_tsan_tests)
function(tessmar_add_tsan_test target)
  add_dependencies(tessmar_tsan_tests ${target})
  tessmar_link_tsan_suppressions(${target})
endfunction()

# tessmar_add_gtest(NAME SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s] [RESOURCE_LOCK name])
# One GoogleTest executable per library; every test case becomes a CTest test.
function(tessmar_add_gtest name)
  cmake_parse_arguments(T "" "TIMEOUT;RESOURCE_LOCK" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(properties TIMEOUT ${T_TIMEOUT})
  if(T_RESOURCE_LOCK)
    list(APPEND properties RESOURCE_LOCK ${T_RESOURCE_LOCK})
  endif()
  if(T_LABELS)
    # gtest_discover_tests splits lists, so labels are joined by hand.
    list(JOIN T_LABELS "\\;" labels)
    list(APPEND properties LABELS ${labels})
  endif()
  if("tsan" IN_LIST T_LABELS)
    tessmar_add_tsan_test(${name})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()
