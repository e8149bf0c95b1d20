// Arbitrary bytes as gallery data through the extra screens' data rules: the
// parse, the CG list, the unlock tests on a small Global bank, the variation
// grid of every CG and the viewer's stepping from every place in both
// directions. The same bytes as the music room's sound data (the tracks'
// texts, unlocks, the lookup by name, stepping between unlocked tracks and
// the element states) and as scene replay's scene data (unlocks, results).
// Nothing may read outside a vector or loop without end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "gamemode/extra/extra_data.h"
#include "gamemode/extra/music_mode.h"
#include "gamemode/extra/scene_mode.h"
#include "script/variable_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace gamemode;
  std::unique_ptr<CProfileJsonDocument> doc =
      ParseExtraData(std::string_view(reinterpret_cast<const char*>(data), size));
  CVariableTable table;
  table.bank1.resize(8);
  for (size_t i = 0; i < table.bank1.size(); ++i) table.bank1[i].SetInt(static_cast<int32_t>(i % 3));
  const std::vector<IProfileJson*> cgs = GalleryCgList(doc.get());
  const int32_t cx = GalleryColumns(doc.get());
  if (cx < 1) abort();
  int32_t steps = 0;
  for (size_t cg = 0; cg < cgs.size() && cg < 64; ++cg) {
    (void)IsCgUnlocked(&table, cgs[cg]);
    const std::vector<IProfileJson*> variations = CgVariations(cgs[cg]);
    const int32_t n = static_cast<int32_t>(variations.size());
    const VariationGrid grid = LayoutVariationGrid(n, cx, 320, 240, 40, 30);
    if (n > 0 && (grid.columns < 1 || grid.columns > n || grid.rows < 1)) abort();
    for (int32_t v = 0; v < n && v < 64; ++v) {
      (void)ReadVariationFlag(&table, variations[static_cast<size_t>(v)]);
      const ViewerPlace from{static_cast<int32_t>(cg), v};
      if (auto next = NextShownVariation(&table, cgs, from)) {
        if (next->cg < from.cg || (next->cg == from.cg && next->variation <= v)) abort();
      }
      if (auto prev = PreviousShownVariation(&table, cgs, from)) {
        if (prev->cg > from.cg || (prev->cg == from.cg && prev->variation >= v)) abort();
      }
      ++steps;
    }
  }
  (void)steps;

  // The sound data: at most the room's groups are shown.
  const std::vector<IProfileJson*> tracks = MusicTrackList(doc.get());
  MusicRoomView room;
  for (size_t t = 0; t < tracks.size() && t < static_cast<size_t>(kMusicTrackGroups); ++t) {
    for (const char* member : {"file", "title", "distribution"}) (void)TrackText(tracks[t], member);
    room.unlocked.push_back(IsTrackUnlocked(&table, tracks[t]));
    const int32_t found = FindTrackByName(tracks, tracks[t]->GetName());
    if (found > static_cast<int32_t>(t)) abort();
  }
  const int32_t shown = static_cast<int32_t>(room.unlocked.size());
  for (int32_t current = -1; current < shown; ++current) {
    room.current = current;
    room.muted = (current & 1) != 0;
    room.playing = (current & 2) != 0;
    if (auto prev = PreviousUnlockedTrack(room)) {
      if (*prev >= current || !room.IsUnlocked(*prev)) abort();
    }
    if (auto next = NextUnlockedTrack(room)) {
      if (*next <= current || !room.IsUnlocked(*next)) abort();
    }
    for (const char* path : {"play", "prev", "next", "mute", "slider", "0:bt", "27:bt", "base:back"}) {
      (void)MusicElementState(room, path, 1);
      (void)MusicReleaseAction(room, path);
    }
  }

  // The scene data: at most twenty scenes.
  const std::vector<IProfileJson*> scenes = SceneList(doc.get());
  for (size_t n = 0; n < scenes.size() && n < static_cast<size_t>(kSceneGroups); ++n) {
    const bool unlocked = ReadVariationFlag(&table, scenes[n]) != 0;
    const SceneRelease release = SceneReleaseAction(std::to_string(n) + ":bt", unlocked);
    if ((release.kind != SceneRelease::kNothing) != unlocked) abort();
  }
  return 0;
}
