# A message page through the text area (layout and one frame's reveal) against
# drawing the same glyphs straight into a layer and one plain copy per frame.
vuma_add_bench(text_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/text_bench.cpp
               DEPS vuma_ui vuma_render vuma_platform_render)
