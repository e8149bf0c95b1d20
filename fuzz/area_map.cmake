vuma_add_fuzzer(area_map SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/area_map.cpp DEPS vuma_render)
