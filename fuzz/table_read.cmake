vuma_add_fuzzer(table_read SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/table_read.cpp DEPS vuma_script)
