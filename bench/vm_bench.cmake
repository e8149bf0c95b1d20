vuma_add_bench(vm_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/vm_bench.cpp DEPS vuma_script vuma_scdb_asm_lib)
