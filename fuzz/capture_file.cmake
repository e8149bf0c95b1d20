vuma_add_fuzzer(capture_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/capture_file.cpp DEPS vuma_modules)
