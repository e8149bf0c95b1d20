vuma_add_fuzzer(slot_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/slot_file.cpp
                DEPS vuma_script_modules vuma_core_app vuma_scdb_asm_lib)
