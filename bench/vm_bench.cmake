# The script VM alone and under vuma-run's frame loop, one instruction per frame.
vuma_add_bench(vm_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/vm_bench.cpp
               DEPS vuma_run_lib vuma_scdb_asm_lib)
