# Warnings everywhere; CI turns them into errors. The choice is cached at the
# first configure so a later re-run of CMake without CI set keeps it.
add_compile_options(-Wall -Wextra -Wpedantic)
set(_tessmar_werror_default OFF)
if(DEFINED ENV{CI} AND NOT "$ENV{CI}" STREQUAL "" AND NOT "$ENV{CI}" STREQUAL "false")
  set(_tessmar_werror_default ON)
endif()
option(TESSMAR_WERROR "Treat warnings as errors (on by default when CI is set)" ${_tessmar_werror_default})
if(TESSMAR_WERROR)
  add_compile_options(-Werror)
endif()

# The fuzz build instruments everything for libFuzzer's coverage and checks it
# with ASan and UBSan; the targets add the fuzzer's main when they link.
if(TESSMAR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TESSMAR_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++)")
  endif()
  if(TESSMAR_TSAN)
    message(FATAL_ERROR "TESSMAR_FUZZ cannot be combined with TESSMAR_TSAN")
  endif()
  set(TESSMAR_ASAN ON)
  set(TESSMAR_UBSAN ON)
  add_compile_options(-fsanitize=fuzzer-no-link
    "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${PROJECT_SOURCE_DIR}/fuzz/compat/source_location.h>")
endif()

if(TESSMAR_TSAN AND (TESSMAR_ASAN OR TESSMAR_UBSAN))
  message(FATAL_ERROR "TESSMAR_TSAN cannot be combined with ASan or UBSan")
endif()

set(_tessmar_sanitizers "")
if(TESSMAR_ASAN)
  list(APPEND _tessmar_sanitizers address)
endif()
if(TESSMAR_UBSAN)
  list(APPEND _tessmar_sanitizers undefined)
endif()
if(TESSMAR_TSAN)
  list(APPEND _tessmar_sanitizers thread)
endif()
if(_tessmar_sanitizers)
  list(JOIN _tessmar_sanitizers "," _tessmar_san)
  add_compile_options(-fsanitize=${_tessmar_san} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${_tessmar_san})
endif()

# What the sanitizer must not check in the libraries that are not built with
# it; every program of the TSan build links it (tessmar_link_tsan_suppressions).
if(TESSMAR_TSAN)
  add_library(tessmar_tsan_suppressions OBJECT ${CMAKE_CURRENT_LIST_DIR}/TsanSuppressions.cpp)
endif()
function(tessmar_link_tsan_suppressions target)
  if(TESSMAR_TSAN)
    target_link_libraries(${target} PRIVATE tessmar_tsan_suppressions)
  endif()
endfunction()
