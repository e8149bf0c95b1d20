vuma_add_fuzzer(json_key_path SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/json_key_path.cpp DEPS vuma_core_base)
