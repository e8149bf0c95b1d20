vuma_add_fuzzer(extra_data SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/extra_data.cpp DEPS vuma_gamemode_extra)
