find_package(PNG REQUIRED)
vuma_add_bench(image_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/image_bench.cpp
               DEPS vuma_render vuma_platform_render PNG::PNG)
