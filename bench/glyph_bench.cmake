# Glyph text through GdiTextRenderer and the glyph cache against FreeType
# rendering every character afresh (FreeType is linked for that comparison only).
find_package(Freetype REQUIRED)
vuma_add_bench(glyph_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/glyph_bench.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/glyph_bench_freetype.cpp
               DEPS vuma_render Freetype::Freetype)
