vuma_add_fuzzer(safe_format SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/safe_format.cpp DEPS vuma_core_base)
