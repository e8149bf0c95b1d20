vuma_add_fuzzer(utf8_walk SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/utf8_walk.cpp DEPS vuma_core_base)
