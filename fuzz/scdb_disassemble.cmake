vuma_add_fuzzer(scdb_disassemble SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scdb_disassemble.cpp
                DEPS vuma_scdb_asm_lib)
