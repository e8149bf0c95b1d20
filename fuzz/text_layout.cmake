vuma_add_fuzzer(text_layout SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/text_layout.cpp DEPS vuma_ui vuma_render)
