# The frame loop's cost per script instruction against the bare virtual machine.
vuma_add_bench(frame_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/frame_bench.cpp
               DEPS vuma_run_lib vuma_scdb_asm_lib)
