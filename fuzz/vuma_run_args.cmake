vuma_add_fuzzer(vuma_run_args SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/vuma_run_args.cpp
                DEPS vuma_run_lib)
