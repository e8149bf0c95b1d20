vuma_add_fuzzer(vm_modules SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/vm_modules.cpp
                DEPS vuma_run_lib vuma_scdb_asm_lib)
