vuma_add_fuzzer(wav_parse SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/wav_parse.cpp DEPS vuma_audio)
