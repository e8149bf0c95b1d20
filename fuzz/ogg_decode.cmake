vuma_add_fuzzer(ogg_decode SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ogg_decode.cpp DEPS vuma_audio)
