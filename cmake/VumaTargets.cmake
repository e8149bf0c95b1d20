# Helpers shared by every folder's CMakeLists.txt.

# vuma_add_library(NAME SOURCES... [DEPS libs...])
# One static library per source folder; DEPS are linked PUBLIC.
function(vuma_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    # A folder whose sources are still to come: headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# vuma_add_test(NAME SOURCES... [DEPS libs...] [SERIAL])
# A GoogleTest executable registered with CTest. Tests run from the build tree;
# VUMA_SOURCE_DIR and VUMA_BINARY_DIR are defined for fixture lookup. SERIAL
# tests run alone (a player in real time that must keep its pace).
function(vuma_add_test name)
  if(NOT VUMA_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "SERIAL" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    VUMA_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VUMA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(ARG_SERIAL)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()
endfunction()

# vuma_add_fuzzer(NAME SOURCE [DEPS libs...])
# A libFuzzer target; its seed corpus lives in fuzz/corpus/NAME.
function(vuma_add_fuzzer name)
  if(NOT VUMA_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY VUMA_FUZZERS ${name})
endfunction()

# vuma_add_bench(NAME SOURCES... [DEPS libs...])
function(vuma_add_bench name)
  if(NOT VUMA_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY VUMA_BENCHES ${name})
endfunction()

find_package(Threads REQUIRED)

# vuma_add_folder_tests(DEPS libs... [SERIAL stems...])
# Every *_test.cpp in the calling folder becomes its own test executable
# named <folder>_<file>, so a test links only what it exercises; the files
# named under SERIAL (without ".cpp") run alone.
function(vuma_add_folder_tests)
  cmake_parse_arguments(ARG "" "" "DEPS;SERIAL" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix "${rel}")
  foreach(src IN LISTS tests)
    get_filename_component(stem ${src} NAME_WE)
    if(stem IN_LIST ARG_SERIAL)
      vuma_add_test(${prefix}_${stem} SOURCES ${src} DEPS ${ARG_DEPS} SERIAL)
    else()
      vuma_add_test(${prefix}_${stem} SOURCES ${src} DEPS ${ARG_DEPS})
    endif()
  endforeach()
endfunction()
