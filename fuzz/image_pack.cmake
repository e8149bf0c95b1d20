vuma_add_fuzzer(image_pack SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/image_pack.cpp DEPS vuma_render vuma_platform_render)
