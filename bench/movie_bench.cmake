if(VUMA_BENCH)
  vuma_add_bench(movie_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/movie_bench.cpp
                 DEPS vuma_audio_movie vuma_platform)
endif()
