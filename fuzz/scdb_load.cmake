vuma_add_fuzzer(scdb_load SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scdb_load.cpp DEPS vuma_script_modules vuma_script)
