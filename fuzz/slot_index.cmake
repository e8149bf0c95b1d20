vuma_add_fuzzer(slot_index SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/slot_index.cpp DEPS vuma_gamemode_play vuma_extension)
