if(VUMA_BENCH)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(BENCH_VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
  vuma_add_bench(audio_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/audio_bench.cpp
                 DEPS vuma_audio vuma_sound_gen PkgConfig::BENCH_VORBISFILE)
endif()
