vuma_add_fuzzer(image_table SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/image_table.cpp DEPS vuma_render)
