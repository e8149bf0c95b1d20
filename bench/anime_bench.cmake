# Animation steps built by module 34 and stepped by one sprite-animation wait,
# against the same values set from a plain loop; both drawn on the headless
# device.
vuma_add_bench(anime_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/anime_bench.cpp
               DEPS vuma_modules vuma_render vuma_platform_render vuma_script)
