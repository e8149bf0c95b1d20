/*
 * Plays picture animations described by a JSON definition. Loading checks the definition, opens
 * its image table and builds one sprite per object; playing a sequence turns its commands into
 * steps on those sprites and gives the sprites to a task held in the sequence's slot.
 * Frame-by-frame pictures run through an animator that a step calls back, decoding from the shared
 * image table into the object's layer. The parsed definition stays in memory because sequences are
 * read from it anew at each play. Tasks and animators refer to sprites they do not own, so runs
 * are stopped before the objects are destroyed.
 */
#include "render/change_anime.h"

#include <algorithm>
#include <string>

#include "core/base/exceptions.h"
#include "render/image_archive.h"
#include "render/image_table.h"
#include "render/sprite_anime_step.h"
#include "render/texture_layer.h"

namespace render {
namespace {

// Picture size caps for layers a definition asks for.
constexpr int64_t kMaxSide = 16384;
// 2^26 pixels, tighter than the side limit alone: 16384 x 4096 just passes, while 16384 x 16384 is
// four times too large.
constexpr int64_t kMaxPixels = int64_t{1} << 26;

std::string Indexed(const char* head, int index, const char* tail) {
  return std::string(head) + std::to_string(index) + tail;
}

// Accepts a null node so that lookups can be chained: a missing "position" makes its "x" null too,
// and one check covers both.
IProfileJson* Member(IProfileJson* node, const char* name) {
  return node != nullptr ? node->GetMember(name) : nullptr;
}

bool IsArray(const IProfileJson* node) {
  return node != nullptr && (node->GetKind() & kJsonArray) != 0;
}

// A missing member reads as 0, so optional numbers in a command need no check of their own.
int32_t IntOf(IProfileJson* node, const char* name) {
  IProfileJson* m = Member(node, name);
  return m != nullptr ? m->GetInt() : 0;
}

float FloatOf(IProfileJson* node, const char* name) {
  IProfileJson* m = Member(node, name);
  return m != nullptr ? m->GetFloat() : 0.0f;
}

// Kind 2 needs a device for a texture layer; without one it falls through to the general factory.
// The caller tests the result for null.
std::unique_ptr<ILayer> MakeLayer(int kind, int w, int h, platform::RenderDevice* device) {
  if (kind == 2 && device != nullptr) {
    auto texture = std::make_unique<CTextureLayer>(device);
    texture->Create(w, h, 0);
    return texture;
  }
  return CreateLayer(kind, w, h, 0);
}

// Frames and objects decode through the table's checked DecodeEntry.
class ImageTableFrames final : public IChangeAnimeImages {
 public:
  explicit ImageTableFrames(CImageArchive* archive) : m_table(archive) {}
  bool Load(const CStringUTF8& name) { return m_table.Load(name); }
  bool DecodeEntry(const CStringUTF8& name, ILayer* layer) override {
    return layer != nullptr && m_table.DecodeEntry(name, *layer);
  }

 private:
  CImageTable m_table;
};

}  // namespace

// Shared ownership, because each frame animator keeps its own reference and may be held by a step
// after the change animation has dropped its own.
std::shared_ptr<IChangeAnimeImages> LoadChangeAnimeTable(const CStringUTF8& name,
                                                         CImageArchive* archive) {
  auto table = std::make_shared<ImageTableFrames>(archive);
  if (!table->Load(name)) return nullptr;
  return table;
}

// The archive pointer is captured, not owned, so it must outlive the environment. When it is null,
// `read_file` looks up the current image archive at each call, not once here.
ChangeAnimeEnvironment ImageArchiveChangeAnimeEnvironment(CImageArchive* archive) {
  ChangeAnimeEnvironment env;
  env.read_file = [archive](const CStringUTF8& name) -> std::optional<std::string> {
    CImageArchive* images = archive != nullptr ? archive : GetImageArchive();
    if (images == nullptr) return std::nullopt;
    std::vector<uint8_t> data;
    try {
      if (!images->ReadImageFile(name, data)) return std::nullopt;
    } catch (const CFileException&) {
      return std::nullopt;  // missing: the change animation says so itself
    }
    return std::string(data.begin(), data.end());
  };
  env.open_table = [archive](const CStringUTF8& name) {
    return LoadChangeAnimeTable(name, archive);
  };
  return env;
}

// ---- CChangeAnimeFrames ----

CChangeAnimeFrames::CChangeAnimeFrames(std::shared_ptr<IChangeAnimeImages> table,
                                       ISpriteLayer* target, std::vector<CStringUTF8> frames,
                                       uint32_t interval, bool loop)
    : m_table(std::move(table)),
      m_target(target),
      m_target_life(target != nullptr ? target->GetLiveness() : script::Liveness()),
      m_frames(std::move(frames)),
      m_interval(interval),
      m_loop(loop) {
  // The buffer takes the size of the target's layer at this moment and holds the next frame ready.
  // A target without a layer gets no buffer; its frames then advance without copying anything.
  if (m_target != nullptr && m_target->GetPixelLayer() != nullptr) {
    m_buffer = std::make_unique<CDIB>();
    m_buffer->Create(m_target->GetPixelLayer()->GetWidth(), m_target->GetPixelLayer()->GetHeight(),
                     0);
  }
}

// Cleared before decoding, so that a frame that cannot be decoded does not repeat the picture
// before it.
void CChangeAnimeFrames::DecodeCurrent() {
  if (!m_buffer) return;
  m_buffer->ClearAll();
  if (m_table && m_index < m_frames.size()) m_table->DecodeEntry(m_frames[m_index], m_buffer.get());
}

// Frame 0 is decoded now but shown one interval later: prepared at 1000 with interval 100, it
// appears at 1100 and frame 1 at 1200 at the earliest.
void CChangeAnimeFrames::AnimePrepare(SpriteAnimeStep*) {
  m_index = 0;
  DecodeCurrent();
  m_next = AnimeTickTime() + m_interval;
}

// Shows at most one frame per call. A late call does not catch up, since the next due time counts
// from now: due at 1000 but stepped at 1030 with interval 100, the next frame is due at 1130.
void CChangeAnimeFrames::AnimeStep(SpriteAnimeStep*, uint32_t) {
  if (m_frames.empty() || m_index >= m_frames.size()) return;
  if (m_target_life.expired() || m_target == nullptr) return;
  // The clock wraps at 2^32, and the signed difference below allows for it: with the frame due at
  // 5 and now at 0xFFFFFFFB, the difference is -10, so the frame waits.
  const uint32_t now = AnimeTickTime();
  // Reached when no more than half the clock's range lies between.
  if (static_cast<int32_t>(now - m_next) < 0) return;
  ILayer* layer = m_target->GetPixelLayer();
  if (layer != nullptr && m_buffer) {
    layer->Copy(0, 0, m_buffer->GetWidth(), m_buffer->GetHeight(), m_buffer.get(), 0, 0, 1);
    layer->MarkModified();
  }
  AnimeSetRedraw();
  ++m_index;
  // Without looping the index stays one past the last frame. That marks the animation as finished,
  // and both `AnimeStep` and `AnimeEnd` return early on it.
  if (m_index >= m_frames.size()) {
    if (!m_loop) return;
    m_index = 0;
  }
  DecodeCurrent();
  m_next = now + m_interval;
}

// A step that ends before its frames ran out jumps to the last frame, so the final picture does
// not depend on timing. A looping animation keeps whatever frame is on screen. Setting the index
// past the end afterwards makes a second call do nothing.
void CChangeAnimeFrames::AnimeEnd(SpriteAnimeStep*, uint32_t) {
  if (m_loop || m_frames.empty() || m_index >= m_frames.size()) return;
  if (m_target_life.expired() || m_target == nullptr) return;
  ILayer* layer = m_target->GetPixelLayer();
  if (layer == nullptr || !m_buffer) return;
  m_index = m_frames.size() - 1;
  DecodeCurrent();
  layer->Copy(0, 0, m_buffer->GetWidth(), m_buffer->GetHeight(), m_buffer.get(), 0, 0, 1);
  layer->MarkModified();
  AnimeSetRedraw();
  m_index = m_frames.size();
}

// ---- CChangeAnime ----

CChangeAnime::CChangeAnime(ChangeAnimeEnvironment env) : m_env(std::move(env)) {}

CChangeAnime::~CChangeAnime() { ReleaseObjects(); }

// The file name goes on a second line before the trace is added. Both callbacks are optional, and
// without `show_message` the report is dropped.
void CChangeAnime::Report(const CStringUTF8& message) const {
  CStringUTF8 text(message.str() + "\n" + m_file.str());
  if (m_env.with_trace) text = m_env.with_trace(text);
  if (m_env.show_message) m_env.show_message(text);
}

// Never answers null: a failed load gives an animation with no objects and no sequences.
// `PlaySequence` then rejects every number before it reaches the missing definition. The file name
// is stored before `Load`, whose reports include it.
std::unique_ptr<CChangeAnime> CreateChangeAnime(ChangeAnimeEnvironment env, const CStringUTF8& file,
                                                int kind, int priority) {
  auto anime = std::make_unique<CChangeAnime>(std::move(env));
  anime->m_file = file;
  if (!anime->Load(file, kind, priority)) {
    anime->m_objects.clear();
    anime->m_slots.clear();
    anime->m_table.reset();
    anime->m_definition.reset();
  }
  return anime;
}

bool CChangeAnime::Load(const CStringUTF8& file, int kind, int priority) {
  std::optional<std::string> bytes;
  if (m_env.read_file) bytes = m_env.read_file(file);
  if (!bytes) {
    // Shown with the file name only, as the archive's message is.
    CStringUTF8 text(file.str() + " が見つかりません。");
    if (m_env.show_message) m_env.show_message(text);
    return false;
  }
  auto definition = std::make_unique<CProfileJsonDocument>();
  definition->LoadBuffer(*bytes);  // skips a byte-order mark
  if (definition->HasError()) {
    Report(definition->GetErrorText());
    return false;
  }
  // Checked for presence up front, since the code below uses "package" and "object" without a null
  // test.
  for (const char* key : {"package", "size", "object", "sequence"}) {
    if (definition->GetMember(key) == nullptr) {
      Report(std::string(key) + " オブジェクトが存在しません。");
      return false;
    }
  }
  IProfileJson* objects = definition->GetMember("object");
  if (!IsArray(objects)) {
    Report("object が配列オブジェクトではありません");
    return false;
  }
  std::shared_ptr<IChangeAnimeImages> table;
  if (m_env.open_table) table = m_env.open_table(definition->GetMember("package")->GetString());
  // Ends the load without a message from this class.
  if (!table) return false;

  // Objects are built aside and filed only when every one is sound.
  std::map<int32_t, Object> built;
  const int32_t count = objects->GetCount();
  for (int32_t i = 0; i < count; ++i) {
    IProfileJson* o = objects->GetAt(i);
    IProfileJson* id = Member(o, "id");
    if (id == nullptr) {
      Report(Indexed("objec[", i, "]id オブジェクトが存在しません。"));
      return false;
    }
    // Ids are the keys by which commands find their objects, so a repeated one fails the whole
    // load.
    if (built.count(id->GetInt()) != 0) {
      Report(Indexed("objec[", i, "]id が重複しています"));
      return false;
    }
    IProfileJson* size = Member(o, "size");
    if (size == nullptr) {
      Report(Indexed("objec[", i, "]size オブジェクトが存在しません。"));
      return false;
    }
    IProfileJson* image = Member(o, "image");
    if (image == nullptr) {
      Report(Indexed("objec[", i, "]image オブジェクトが存在しません。"));
      return false;
    }
    IProfileJson* w = Member(size, "w");
    if (w == nullptr) {
      Report(Indexed("objec[", i, "]size.w オブジェクトが存在しません。"));
      return false;
    }
    IProfileJson* h = Member(size, "h");
    if (h == nullptr) {
      Report(Indexed("objec[", i, "]size.h オブジェクトが存在しません。"));
      return false;
    }
    IProfileJson* position = Member(o, "position");
    IProfileJson* px = Member(position, "x");
    if (px == nullptr) {
      Report(Indexed("objec[", i, "]position.x オブジェクトが存在しません。"));
      return false;
    }
    IProfileJson* py = Member(position, "y");
    if (py == nullptr) {
      Report(Indexed("objec[", i, "]position.y オブジェクトが存在しません。"));
      return false;
    }
    // The anchor is optional, but one that is given must have both x and y.
    IProfileJson* anchor = Member(o, "anchor");
    if (anchor != nullptr && Member(anchor, "x") == nullptr) {
      Report(Indexed("objec[", i, "]anchor.x オブジェクトが存在しません。"));
      return false;
    }
    if (anchor != nullptr && Member(anchor, "y") == nullptr) {
      Report(Indexed("objec[", i, "]anchor.y オブジェクトが存在しません。"));
      return false;
    }
    const int64_t width = w->GetInt();
    const int64_t height = h->GetInt();
    std::unique_ptr<CSpriteLayer> sprite;
    // Any other kind leaves `sprite` null and ends in the creation error below, as does a size
    // outside the limits.
    if (kind == 0 || kind == 1) {
      sprite = std::make_unique<CSpriteLayer>(kind);
    } else if (kind == 2) {
      sprite = std::make_unique<CSpriteTexture>();
    }
    std::unique_ptr<ILayer> layer;
    if (sprite && width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
        width * height <= kMaxPixels) {
      layer =
          MakeLayer(kind, static_cast<int>(width), static_cast<int>(height), m_env.render_device);
    }
    if (!sprite || !layer) {
      Report("スプライトオブジェクトの作成に失敗しました。");
      return false;
    }
    // Taken before the move, because `layer` is null once the sprite has been given it.
    ILayer* raw = layer.get();
    sprite->AttachLayer(std::move(layer), px->GetInt(), py->GetInt(), priority);
    if (kind != 2) sprite->SetPriority(priority);  // layer sprites join the draw list here
    raw->ClearAll();
    // The result is not checked: an object whose picture cannot be decoded stays in the set with
    // its cleared layer.
    table->DecodeEntry(image->GetString(), raw);
    raw->MarkModified();
    if (anchor != nullptr) sprite->SetCenter(FloatOf(anchor, "x"), FloatOf(anchor, "y"));
    Object record;
    record.sprite = std::move(sprite);
    built.emplace(id->GetInt(), std::move(record));
  }
  // Nothing was stored in the members until here, so an earlier return destroys only the new
  // sprites. A "sequence" that is not an array gives zero slots, and so no playable number.
  IProfileJson* sequences = definition->GetMember("sequence");
  m_slots.clear();
  m_slots.resize(static_cast<size_t>(std::max(0, IsArray(sequences) ? sequences->GetCount() : 0)));
  m_objects = std::move(built);
  m_table = std::move(table);
  m_definition = std::move(definition);
  return true;
}

// The sprite still belongs to this object; the pointer is good only until the objects are
// released.
ISpriteLayer* CChangeAnime::GetObjectSprite(int32_t id) const {
  auto it = m_objects.find(id);
  return it != m_objects.end() ? it->second.sprite.get() : nullptr;
}

// Ascending order, as the map is sorted by id.
std::vector<int32_t> CChangeAnime::GetObjectIds() const {
  std::vector<int32_t> ids;
  ids.reserve(m_objects.size());
  for (const auto& [id, object] : m_objects) ids.push_back(id);
  return ids;
}

// Null for a number out of range and for a slot not played, stopped or dropped after a bad
// command. The next play or stop of the same sequence destroys the task behind the pointer.
CSpriteAnimeTask* CChangeAnime::GetSequenceTask(int32_t n) const {
  return n >= 0 && static_cast<size_t>(n) < m_slots.size() ? m_slots[n].task.get() : nullptr;
}

void CChangeAnime::StopSlot(Slot& slot) {
  // Deleting the task takes it out of the manager and clears its sprites' steps.
  slot.task.reset();
  // `m_animators` still holds these after the slot lets go, so they are emptied too; `AnimeStep`
  // and `AnimeEnd` do nothing without frames.
  for (auto& animator : slot.animators) animator->ClearFrames();
  slot.animators.clear();
}

// Stops the run of sequence `n` and leaves its slot empty; nothing is returned, and an unknown
// number is reported.
void CChangeAnime::FindSequence(int32_t n) {
  if (n < 0 || static_cast<size_t>(n) >= m_slots.size()) {
    Report("シーケンス番号 " + std::to_string(n) + " は存在しません");
    return;
  }
  StopSlot(m_slots[n]);
}

// Applies one command in two optional parts: "use" hands sprites to the task, then "code" adds one
// step to one sprite. False means an unknown object id, and the caller then drops the whole run.
bool CChangeAnime::BuildCommand(IProfileJson* command, Slot& slot) {
  if (IProfileJson* use = Member(command, "use"); IsArray(use)) {
    const int32_t count = use->GetCount();
    for (int32_t i = 0; i < count; ++i) {
      const int32_t id = use->GetAt(i)->GetInt();
      auto it = m_objects.find(id);
      if (it == m_objects.end()) {
        Report("object id " + std::to_string(id) + " は存在しません");
        return false;
      }
      // Steps left on the sprite are cleared as it joins, so "use" has to come before the commands
      // that add steps to the same object.
      it->second.sprite->ClearAnimes();
      slot.task->AddSprite(it->second.sprite.get());
    }
  }
  IProfileJson* code_node = Member(command, "code");
  if (code_node == nullptr) return true;
  const int32_t code = code_node->GetInt();
  // A missing id means object 0. The object is looked up before the code is examined, so an
  // unknown id fails even for a code that makes no step.
  const int32_t id = IntOf(command, "id");
  auto it = m_objects.find(id);
  if (it == m_objects.end()) {
    Report("object id " + std::to_string(id) + " は存在しません");
    return false;
  }
  Object& object = it->second;
  IProfileJson* time = Member(command, "time");
  const uint32_t start = static_cast<uint32_t>(IntOf(time, "start"));
  const uint32_t end = static_cast<uint32_t>(IntOf(time, "end"));
  // "start" and "end" have two forms: objects with x and y for moves and scales, plain numbers for
  // alpha and angle, which read them again from the command.
  IProfileJson* from = Member(command, "start");
  IProfileJson* to = Member(command, "end");
  using Step = SpriteAnimeStep;
  std::unique_ptr<Step> step;
  switch (code) {
    case 0: {
      IProfileJson* state = Member(command, "state");
      step = Step::Make(Step::kVisible, start, end,
                        Step::Visible{static_cast<uint8_t>(state != nullptr && state->GetBool())});
      break;
    }
    // Both ends shift by the object's kept offset: with offset 20, a move from 0 to 100 runs from
    // 20 to 120. The offset is read now, so a later change affects only steps built afterwards.
    case 1:
      step = Step::Make(
          Step::kMove, start, end,
          Step::Move{IntOf(from, "x") + object.offset_x, IntOf(from, "y") + object.offset_y,
                     IntOf(to, "x") + object.offset_x, IntOf(to, "y") + object.offset_y});
      break;
    // The definition gives alpha in percent: 50 becomes 0.5.
    case 2:
      step = Step::Make(Step::kAlpha, start, end,
                        Step::Alpha{static_cast<float>(IntOf(command, "start")) / 100.0f,
                                    static_cast<float>(IntOf(command, "end")) / 100.0f});
      break;
    case 3:
      step = Step::Make(Step::kAngle, start, end,
                        Step::Angle{IntOf(command, "start"), IntOf(command, "end")});
      break;
    case 4:
      step = Step::Make(
          Step::kScale, start, end,
          Step::Scale{FloatOf(from, "x"), FloatOf(from, "y"), FloatOf(to, "x"), FloatOf(to, "y")});
      break;
    case 5: {
      std::vector<CStringUTF8> frames;
      if (IProfileJson* obj = Member(command, "obj"); IsArray(obj)) {
        for (IProfileJson* name : obj->GetChildren()) frames.push_back(name->GetString());
      }
      // Without "conf" the interval is 0 and there is no loop, so each call of `AnimeStep` shows
      // the next frame until they run out.
      IProfileJson* conf = Member(command, "conf");
      auto animator = std::make_shared<CChangeAnimeFrames>(
          m_table, object.sprite.get(), std::move(frames),
          static_cast<uint32_t>(IntOf(conf, "time")), IntOf(conf, "loop") != 0);
      // Three owners: this list, the slot and the step. The slot's reference lets `StopSlot` empty
      // the animator, and the list is swept at the next play.
      m_animators.push_back(animator);
      slot.animators.push_back(animator);
      step = Step::Make(Step::kUser, start, end, Step::User{animator});
      break;
    }
    // For this code and the next, "time" is a single number instead of a start and end pair, so
    // the step begins and ends at the same moment.
    case 6: {
      const uint32_t at = time != nullptr ? static_cast<uint32_t>(time->GetInt()) : 0;
      step = Step::Make(Step::kLoop, at, at, Step::Loop{IntOf(command, "cnt")});
      break;
    }
    case 7: {
      const uint32_t at = time != nullptr ? static_cast<uint32_t>(time->GetInt()) : 0;
      step = Step::Make(Step::kStop, at, at, Step::Stop{});
      break;
    }
    default:
      return true;  // no step for other codes
  }
  // The step goes to the sprite, not to the task; the task learns of sprites only through "use".
  object.sprite->AddAnime(std::move(step));
  return true;
}

// Playing a sequence that is already running restarts it from the beginning. Other slots are not
// stopped.
void CChangeAnime::PlaySequence(int32_t n) {
  if (n < 0 || static_cast<size_t>(n) >= m_slots.size()) {
    Report("シーケンス番号 " + std::to_string(n) + " は存在しません");
    return;
  }
  Slot& slot = m_slots[n];
  // Has to precede the sweep below: only after the slot has let go can the last run's animators
  // drop to the single reference held by the list.
  StopSlot(slot);
  // Animators of earlier runs that no step holds any more go.
  std::erase_if(m_animators, [](const auto& a) { return a.use_count() == 1; });
  slot.task = std::make_unique<CSpriteAnimeTask>(m_env.manager);
  slot.task->SetKeep(true);  // the slot owns it; the manager only steps it
  // Needs no null test, since slots exist only while a definition is loaded. An entry that is not
  // an array plays as a task without sprites.
  IProfileJson* sequence = m_definition->GetMember("sequence")->GetAt(n);
  if (IsArray(sequence)) {
    const int32_t count = sequence->GetCount();
    for (int32_t i = 0; i < count; ++i) {
      if (!BuildCommand(sequence->GetAt(i), slot)) {
        StopSlot(slot);  // the run is dropped
        return;
      }
    }
  }
  // Registered after the last command is built, so a run that fails is dropped before it is handed
  // over here.
  if (m_env.manager != nullptr) m_env.manager->AddCreated(slot.task.get());
  slot.task->Run();
}

// Mixes two sources: priority, position, size and centre come from the live sprite, while alpha,
// scale, angle and offset are the values last stored by `SetObjectKept`. On false, `info` is left
// untouched.
bool CChangeAnime::GetObjectInfo(int32_t id, ChangeAnimeObjectInfo* info) const {
  auto it = m_objects.find(id);
  if (it == m_objects.end() || info == nullptr) return false;
  const Object& o = it->second;
  const CSpriteLayer& s = *o.sprite;
  info->priority = s.GetPriority();
  info->alpha = o.alpha;
  info->x = s.GetPosition().x;
  info->y = s.GetPosition().y;
  info->width = s.GetWidth();
  info->height = s.GetHeight();
  info->center_x = s.GetCenter().x;
  info->center_y = s.GetCenter().y;
  info->scale_x = o.scale_x;
  info->scale_y = o.scale_y;
  info->angle = static_cast<float>(o.angle);
  info->kept_x = o.offset_x;
  info->kept_y = o.offset_y;
  return true;
}

// Stores the values without touching the sprite. The offset takes effect in move steps built
// later; the others are handed back by `GetObjectInfo`.
bool CChangeAnime::SetObjectKept(int32_t id, int32_t alpha, int32_t x, int32_t y, float scale_x,
                                 float scale_y, int32_t angle) {
  auto it = m_objects.find(id);
  if (it == m_objects.end()) return false;
  Object& o = it->second;
  o.alpha = alpha;
  o.offset_x = x;
  o.offset_y = y;
  o.scale_x = scale_x;
  o.scale_y = scale_y;
  o.angle = angle;
  return true;
}

// Order matters: the tasks go first because they hold plain pointers to the sprites destroyed
// next. The slots go before the definition, so no sequence number is valid without one. A second
// call finds everything empty and does nothing.
void CChangeAnime::ReleaseObjects() {
  for (Slot& slot : m_slots) StopSlot(slot);
  m_slots.clear();
  m_objects.clear();  // each sprite leaves its list as it is destroyed
  m_animators.clear();
  m_table.reset();
  m_definition.reset();
}

}  // namespace render
