vuma_add_fuzzer(movie_open SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/movie_open.cpp DEPS vuma_audio_movie)
