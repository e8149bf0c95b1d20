# One frame of a typical scene through the display device on the headless
# device, against the same pictures drawn straight with SDL's software renderer.
find_package(SDL2 REQUIRED)
vuma_add_bench(frame_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/frame_bench.cpp
               DEPS vuma_render vuma_platform_render SDL2::SDL2)
