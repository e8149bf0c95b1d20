vuma_add_fuzzer(png_decode SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/png_decode.cpp DEPS vuma_platform)
