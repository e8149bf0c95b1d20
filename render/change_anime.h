#pragma once
// Change animations: small scenes defined in a JSON file. Numbered objects
// (sprites with one picture each from an image table) and numbered sequences,
// each a list of commands that put timed steps on the objects (show or hide,
// move, fade, turn, scale, loop, stop) and switch an object's picture frame by
// frame. A sequence's run is a background sprite-animation task that the
// change animation keeps (the manager steps it, never deletes it).
//
// Every code-5 command gets its own frame animator, owned by the change
// animation and shared with the step that drives it, so two frame animations
// in one sequence each drive their own object, and replaying or stopping a
// sequence never frees an animator still in use.
//
// Errors are shown in a message box with the definition's file name and the
// script trace; the game goes on. A failed creation leaves the animation
// without objects or sequences; a failed play leaves the sequence stopped.
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/profile_json_document.h"
#include "core/base/string_utf8.h"
#include "render/dib.h"
#include "render/image_archive.h"
#include "render/sprite_anime.h"
#include "render/sprite_layer.h"

namespace render {

// The image table ("package") as a change animation uses it.
class IChangeAnimeImages {
 public:
  virtual ~IChangeAnimeImages() = default;
  // Decodes the named entry into `layer`; false when it cannot (reported by
  // the table itself).
  virtual bool DecodeEntry(const CStringUTF8& name, ILayer* layer) = 0;
};

// What a change animation reaches in the document.
struct ChangeAnimeEnvironment {
  // The definition file's bytes (the image archive, a loose file first);
  // nothing when it is missing.
  std::function<std::optional<std::string>(const CStringUTF8& name)> read_file;
  // The image table of that name; null when it cannot load (reported by it).
  std::function<std::shared_ptr<IChangeAnimeImages>(const CStringUTF8& name)> open_table;
  // Shows a message box.
  std::function<void(const CStringUTF8& text)> show_message;
  // The trace of the running scripts, appended to a message.
  std::function<CStringUTF8(const CStringUTF8& message)> with_trace;
  // The manager that steps the sequences' tasks.
  CSpriteAnimeManager* manager = nullptr;
  // The render device texture layers (kind 2) are made on; null: the current
  // display device's.
  platform::RenderDevice* render_device = nullptr;
};

struct ChangeAnimeObjectInfo {
  int32_t priority = 0;
  int32_t alpha = 255;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  float center_x = 0.0f;
  float center_y = 0.0f;
  float scale_x = 1.0f;
  float scale_y = 1.0f;
  float angle = 0.0f;
  // The kept position: the offset the object's moves are made with.
  int32_t kept_x = 0;
  int32_t kept_y = 0;
};

// One code-5 command's frame animation: shows its frames one interval apart
// in the target object's layer.
class CChangeAnimeFrames final : public IUserAnime {
 public:
  CChangeAnimeFrames(std::shared_ptr<IChangeAnimeImages> table, ISpriteLayer* target,
                     std::vector<CStringUTF8> frames, uint32_t interval, bool loop);

  void AnimePrepare(SpriteAnimeStep* step) override;
  void AnimeBegin(SpriteAnimeStep*, uint32_t) override {}
  void AnimeStep(SpriteAnimeStep* step, uint32_t elapsed) override;
  // A frame animation that does not loop ends on its last frame (also when
  // it is brought to its end at once).
  void AnimeEnd(SpriteAnimeStep* step, uint32_t elapsed) override;

  void ClearFrames() { m_frames.clear(); }
  size_t GetFrameIndex() const { return m_index; }

 private:
  void DecodeCurrent();

  std::shared_ptr<IChangeAnimeImages> m_table;
  ISpriteLayer* m_target;
  script::Liveness m_target_life;
  std::vector<CStringUTF8> m_frames;
  std::unique_ptr<CDIB> m_buffer;
  uint32_t m_next = 0;
  size_t m_index = 0;
  uint32_t m_interval;
  bool m_loop;
};

class CChangeAnime {
 public:
  explicit CChangeAnime(ChangeAnimeEnvironment env);
  ~CChangeAnime();
  CChangeAnime(const CChangeAnime&) = delete;
  CChangeAnime& operator=(const CChangeAnime&) = delete;

  // Starts a fresh run of sequence n (the earlier one stopped first).
  void PlaySequence(int32_t n);
  // Stops sequence n's run (its task deleted, its frame animations emptied);
  // an invalid number is reported.
  void FindSequence(int32_t n);
  // False when there is no such object.
  bool GetObjectInfo(int32_t id, ChangeAnimeObjectInfo* info) const;
  // Stores what object `id` keeps (opacity, the move offsets, scale and angle);
  // the sprite itself is not changed. False when there is no such object.
  bool SetObjectKept(int32_t id, int32_t alpha, int32_t x, int32_t y, float scale_x, float scale_y,
                     int32_t angle);
  // Stops every sequence and frees the objects, the animators, the image table
  // and the definition.
  void ReleaseObjects();

  const CStringUTF8& GetFileName() const { return m_file; }
  size_t GetObjectCount() const { return m_objects.size(); }
  size_t GetSequenceCount() const { return m_slots.size(); }
  ISpriteLayer* GetObjectSprite(int32_t id) const;
  // The object ids in increasing order.
  std::vector<int32_t> GetObjectIds() const;
  // The task of sequence n's current run, or null.
  CSpriteAnimeTask* GetSequenceTask(int32_t n) const;
  size_t GetAnimatorCount() const { return m_animators.size(); }

 private:
  friend std::unique_ptr<CChangeAnime> CreateChangeAnime(ChangeAnimeEnvironment env,
                                                         const CStringUTF8& file, int kind,
                                                         int priority);
  struct Object {
    std::unique_ptr<CSpriteLayer> sprite;
    int32_t offset_x = 0;
    int32_t offset_y = 0;
    float scale_x = 1.0f;
    float scale_y = 1.0f;
    int32_t angle = 0;
    int32_t alpha = 255;
  };
  struct Slot {
    std::unique_ptr<CSpriteAnimeTask> task;
    std::vector<std::shared_ptr<CChangeAnimeFrames>> animators;
  };

  // Shows "<message>\n<file>" with the trace.
  void Report(const CStringUTF8& message) const;
  bool Load(const CStringUTF8& file, int kind, int priority);
  bool BuildCommand(IProfileJson* command, Slot& slot);
  void StopSlot(Slot& slot);

  ChangeAnimeEnvironment m_env;
  CStringUTF8 m_file;
  std::unique_ptr<CProfileJsonDocument> m_definition;
  std::shared_ptr<IChangeAnimeImages> m_table;
  std::map<int32_t, Object> m_objects;
  std::vector<Slot> m_slots;
  // Every frame animator made, owned here; steps share them.
  std::vector<std::shared_ptr<CChangeAnimeFrames>> m_animators;
};

// The image table file `name` of `archive` (null: the current image archive),
// or null when it cannot load (the failure shown by the table).
std::shared_ptr<IChangeAnimeImages> LoadChangeAnimeTable(const CStringUTF8& name,
                                                         CImageArchive* archive = nullptr);
// An environment over an image archive (null: the current one): the definition
// is read from it (a loose file first) and the image tables come from it;
// messages, the trace and the manager are the caller's to fill.
ChangeAnimeEnvironment ImageArchiveChangeAnimeEnvironment(CImageArchive* archive = nullptr);

// Loads the definition, the image table and the objects (layer kind 0, 1 or 2;
// `priority` reaches every object's AttachLayer). Failures are shown and leave
// the animation without objects; the animation is returned either way.
std::unique_ptr<CChangeAnime> CreateChangeAnime(ChangeAnimeEnvironment env, const CStringUTF8& file,
                                                int kind, int priority);

}  // namespace render
