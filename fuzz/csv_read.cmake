vuma_add_fuzzer(csv_read SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/csv_read.cpp DEPS vuma_script_modules)
