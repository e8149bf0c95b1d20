/*
 * Measures how fast FreeType draws a text when nothing is kept between characters. The face is
 * opened and sized once, outside the timing; then each character's cell is cleared, its glyph
 * loaded and rendered, and the coverage turned into pixels written straight into the target layer.
 * The result carries the glyph count and seconds, from which the caller works out a rate.
 */
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <chrono>
#include <cstring>

#include "bench/glyph_bench.h"

namespace bench {

// On an early return ok stays false and seconds stays 0, so the caller must test ok before
// dividing.
UncachedRun RunFreeTypeUncached(const std::string& font_file, int font_index, int cell,
                                const std::u32string& text, int rounds, render::ILayer& target) {
  UncachedRun run;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) return run;
  if (FT_New_Face(library, font_file.c_str(), font_index, &face) != 0) {
    FT_Done_FreeType(library);
    return run;
  }
  // The same size as the engine asks for: winAscent + winDescent = the cell.
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const int64_t extent = os2 != nullptr ? os2->usWinAscent + os2->usWinDescent : face->units_per_EM;
  const int64_t ascent_units = os2 != nullptr ? os2->usWinAscent : face->ascender;
  FT_Size_RequestRec request{};
  request.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
  // The em size in 1/64 pixel, rounded to nearest by doubling both sides and adding extent. With
  // 1024 units per em, extent 1280 and cell 24 it is 1229, about 19.2 pixels.
  request.height = static_cast<FT_Long>((int64_t{cell} * 64 * face->units_per_EM * 2 + extent) / (2 * extent));
  FT_Request_Size(face, &request);
  const int ascent = static_cast<int>((2 * ascent_units * cell + extent) / (2 * extent));
  const uint32_t colour = 0xFFFFFF;

  const auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r) {
    int x = 0, y = 0;
    for (char32_t cp : text) {
      if (x + cell > target.GetWidth()) {
        x = 0;
        y += cell;
        if (y + cell > target.GetHeight()) y = 0;
      }
      // The cell is cleared as ours is, then the glyph is converted into it.
      target.FillColor(x, y, cell, cell, colour, 1);
      if (FT_Load_Char(face, cp, FT_LOAD_RENDER) == 0) {
        const FT_Bitmap& b = face->glyph->bitmap;
        const int left = face->glyph->bitmap_left;
        // bitmap_top counts upwards from the baseline, while rows here count down from the cell's
        // top: ascent 19 and bitmap_top 16 start the glyph at row 3.
        const int top = ascent - face->glyph->bitmap_top;
        for (int row = 0; row < static_cast<int>(b.rows); ++row) {
          const int ty = top + row;
          // Rows and columns outside the cell are dropped, so a glyph never spills into its
          // neighbours.
          if (ty < 0 || ty >= cell) continue;
          const uint8_t* src = b.buffer + row * b.pitch;
          for (int col = 0; col < static_cast<int>(b.width); ++col) {
            const int tx = left + col;
            if (tx < 0 || tx >= cell) continue;
            // Reduces coverage 0..255 to levels 0..64, then widens the level to an alpha: 255
            // gives 64 and alpha 255, 128 gives 32 and alpha 127.
            const uint32_t level = (uint32_t{src[col]} * 64 + 127) / 255;
            const uint32_t pixel = ((level * 255) >> 6) << 24 | colour;
            std::memcpy(target.GetPixelPtr(x + tx, y + ty), &pixel, 4);
          }
        }
      }
      // Counted even when the glyph failed to load, so the total is always rounds times the text
      // length.
      ++run.glyphs;
      x += cell;
    }
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.ok = true;
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return run;
}

}  // namespace bench
