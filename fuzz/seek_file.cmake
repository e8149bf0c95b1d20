vuma_add_fuzzer(seek_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/seek_file.cpp DEPS vuma_extension)
