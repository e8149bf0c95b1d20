vuma_add_fuzzer(music_list SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/music_list.cpp DEPS vuma_extension)
