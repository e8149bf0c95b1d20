vuma_add_fuzzer(scdb_assemble SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scdb_assemble.cpp
                DEPS vuma_scdb_asm_lib)
