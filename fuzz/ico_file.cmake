vuma_add_fuzzer(ico_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ico_file.cpp DEPS vuma_platform_sdl)
