vuma_add_fuzzer(lzss_decode SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/lzss_decode.cpp DEPS vuma_core_base)
