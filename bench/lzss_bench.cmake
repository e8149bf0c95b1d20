vuma_add_bench(lzss_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/lzss_bench.cpp DEPS vuma_core_base)
