/*
 * Lets scripts create, query, change and play named animations kept in the document's registry. A
 * call pops its function number and arguments, looks the name up and works on the record's
 * animation. Errors go through Fail, which throws, so code after a successful Find or FindObject
 * uses the result without a null test. A name must be filed by Register before Find accepts it.
 * Playback that the script waits for is handed to a CAnimeWait, which follows the record by a
 * liveness token because the registry may drop the record meanwhile.
 */
#include "modules/func_anime.h"

#include <array>
#include <string>

#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/exceptions.h"
#include "modules/anime_values.h"
#include "platform/message_box.h"

namespace modules {

bool ChangeAnimeRecord::IsSequenceRunning(int32_t n) const {
  const render::CSpriteAnimeTask* task = m_anime->GetSequenceTask(n);
  return task != nullptr && task->IsRunning();
}

// The token is taken while the record still exists; the pointer alone could not show a later
// deletion.
CAnimeWait::CAnimeWait(ChangeAnimeRecord* record, int32_t sequence)
    : m_record(record), m_record_life(record->GetLiveness()), m_sequence(sequence) {
  m_persistent = false;
}

ChangeAnimeRecord* CAnimeWait::Record() const {
  return m_record_life.expired() ? nullptr : m_record;
}

// Playback starts here, not when the object is pushed. With the record gone this still returns
// true, and the next Update returns false.
bool CAnimeWait::Start() {
  m_running = true;
  if (ChangeAnimeRecord* record = Record()) record->Anime().PlaySequence(m_sequence);
  return true;
}

// True while the sequence runs. A record deleted during the wait gives false, so the wait does not
// depend on a task that is gone.
bool CAnimeWait::Update() {
  ChangeAnimeRecord* record = Record();
  return record != nullptr && record->IsSequenceRunning(m_sequence);
}

}  // namespace modules

namespace {

using modules::ChangeAnimeRecord;

constexpr int kPropertyCount = 11;

NamedObjectMap<CDocumentObject>* Registry(script::ScriptHost& host) {
  auto* doc = dynamic_cast<CVUMAWinDoc*>(&host);
  return doc ? &doc->GetChangeAnimes() : nullptr;
}

// Uses find, as operator[] would add an empty entry for an unknown name. The static_cast relies on
// this registry holding ChangeAnimeRecord objects, the kind Register files.
ChangeAnimeRecord* RecordOf(NamedObjectMap<CDocumentObject>* registry, const CStringUTF8& name) {
  if (registry == nullptr) return nullptr;
  auto it = registry->find(name);
  return it != registry->end() ? static_cast<ChangeAnimeRecord*>(it->second.get()) : nullptr;
}

}  // namespace

void CFuncAnime::Fail(const std::string& message) {
  modules::ThrowScriptError(m_document, CStringUTF8(message));
}

ChangeAnimeRecord& CFuncAnime::Find(const CStringUTF8& name) {
  ChangeAnimeRecord* record = RecordOf(Registry(m_document), name);
  if (record == nullptr) Fail(name.str() + " は登録されていません.");
  return *record;
}

render::ISpriteLayer* CFuncAnime::FindObject(ChangeAnimeRecord& record, int32_t id) {
  render::ISpriteLayer* sprite = record.Anime().GetObjectSprite(id);
  if (sprite == nullptr) Fail("object " + std::to_string(id) + " は登録されていません.");
  return sprite;
}

// A nonzero mode deletes and takes only the name; package, kind and priority are popped for mode 0
// alone, so the script must push to match.
void CFuncAnime::Register() {
  const int32_t mode = PopInt();
  const CStringUTF8 name = PopText();
  NamedObjectMap<CDocumentObject>* registry = Registry(m_document);
  if (mode != 0) {
    Find(name);
    // Deleting the animation stops its sequences and frees its objects.
    registry->erase(name);
    return;
  }
  const CStringUTF8 package = PopText();
  const int32_t kind = PopInt();
  const int32_t priority = PopInt();
  // A taken name is refused rather than replaced; the assignment below would otherwise destroy the
  // animation already filed there.
  if (RecordOf(registry, name) != nullptr) Fail("既に " + name.str() + " は登録されています.");
  // Objects are memory sprites (0, 1) or texture sprites (2); nothing else.
  if (kind < 0 || kind > 2 || registry == nullptr) {
    Fail("スプライトオブジェクトの作成に失敗しました。");
  }
  // Not null here: the registry came from the same cast and was checked above.
  auto* doc = dynamic_cast<CVUMAWinDoc*>(&m_document);
  render::ChangeAnimeEnvironment env = render::ImageArchiveChangeAnimeEnvironment();
  env.show_message = [](const CStringUTF8& text) { ShowMessageBox(text, platform::mb::kOk); };
  env.with_trace = [](const CStringUTF8& message) {
    // Looked up when a message is formed, not captured, so the callback keeps no document pointer
    // that could go stale. Without a document the message stays as it is.
    CVUMAWinDoc* current = GetDocument();
    return current != nullptr ? current->FormatScriptError(message) : message;
  };
  env.manager = dynamic_cast<render::CSpriteAnimeManager*>(doc->GetSpriteAnimeManager());
  // Registered even when the creation reported errors: what was built stays
  // usable.
  (*registry)[name] = std::make_unique<ChangeAnimeRecord>(
      render::CreateChangeAnime(std::move(env), package, kind, priority));
}

void CFuncAnime::GetObjectInfo() {
  const CStringUTF8 name = PopText();
  const int32_t id = PopInt();
  std::array<CScriptValue, kPropertyCount> refs;
  for (CScriptValue& ref : refs) PopArgument(ref);
  ChangeAnimeRecord& record = Find(name);
  render::ChangeAnimeObjectInfo info;
  if (!record.Anime().GetObjectInfo(id, &info)) {
    Fail("object " + std::to_string(id) + " は登録されていません.");
  }
  // The order matches what SetObjectInfo pops. The casts cut toward zero: a scale of 1.5 is
  // written as 150, an angle of 12.9 as 12.
  const std::array<int32_t, kPropertyCount> values = {
      info.priority,
      info.alpha,
      info.kept_x,
      info.kept_y,
      info.width,
      info.height,
      static_cast<int32_t>(info.center_x),
      static_cast<int32_t>(info.center_y),
      static_cast<int32_t>(info.scale_x * 100.0f),
      static_cast<int32_t>(info.scale_y * 100.0f),
      static_cast<int32_t>(info.angle),
  };
  for (int i = 0; i < kPropertyCount; ++i) modules::WriteIntOut(refs[i], values[i]);
}

void CFuncAnime::SetObjectInfo() {
  const CStringUTF8 name = PopText();
  const int32_t id = PopInt();
  std::array<int32_t, kPropertyCount> v{};
  for (int32_t& value : v) value = PopInt();
  ChangeAnimeRecord& record = Find(name);
  render::ISpriteLayer* sprite = FindObject(record, id);
  // v[4] and v[5] are the places of width and height in the order shared with GetObjectInfo; they
  // are popped but not applied.
  const int32_t priority = v[0], alpha = v[1], x = v[2], y = v[3];
  const float center_x = static_cast<float>(v[6]), center_y = static_cast<float>(v[7]);
  // Dividing by 100.0 keeps the fraction: 150 gives 1.5, where integer division would give 1.
  const auto scale_x = static_cast<float>(v[8] / 100.0);
  const auto scale_y = static_cast<float>(v[9] / 100.0);
  const int32_t angle = v[10];
  sprite->SetPriority(priority);
  sprite->SetCenter(center_x, center_y);
  // Alpha is passed on only here; position, scale and angle also go straight to the sprite below,
  // so that it and the kept values agree.
  record.Anime().SetObjectKept(id, alpha, x, y, scale_x, scale_y, angle);
  sprite->SetPosition(x, y);
  sprite->SetScale(scale_x, scale_y);
  sprite->SetAngle(static_cast<float>(angle));
  m_document.SetRedrawFlag();
}

void CFuncAnime::Execute(CScript& /*script*/) {
  const int32_t fn = PopInt();
  NamedObjectMap<CDocumentObject>* registry = Registry(m_document);
  switch (fn) {
    case 0:
      return Register();
    case 1: {
      const CStringUTF8 name = PopText();
      PushResult(RecordOf(registry, name) != nullptr ? 1 : 0);
      return;
    }
    case 2:
      // A CAnimeWait still pending on a removed record sees its token expire and stops waiting.
      if (registry != nullptr) registry->clear();
      return;
    case 3:
      return GetObjectInfo();
    case 4:
      return SetObjectInfo();
    case 5: {
      const CStringUTF8 name = PopText();
      const int32_t id = PopInt();
      ChangeAnimeRecord& record = Find(name);
      render::ISpriteLayer* sprite = FindObject(record, id);
      CScriptValue value;
      modules::SetSpriteValue(value, sprite);
      PushResult(value);
      return;
    }
    case 6: {
      const int32_t mode = PopInt();
      const CStringUTF8 name = PopText();
      // Only mode 0 has an id on the stack; popping one in the other modes would take a value that
      // belongs to something else.
      const int32_t id = mode == 0 ? PopInt() : 0;
      ChangeAnimeRecord& record = Find(name);
      if (mode == 0) {
        FindObject(record, id)->Hide();
      } else {
        for (int32_t each : record.Anime().GetObjectIds()) {
          record.Anime().GetObjectSprite(each)->Hide();
        }
      }
      m_document.SetRedrawFlag();
      return;
    }
    case 7: {
      const CStringUTF8 name = PopText();
      const int32_t sequence = PopInt();
      const int32_t wait = PopInt();
      ChangeAnimeRecord& record = Find(name);
      // 0 plays and lets the script go on, 1 leaves the start to the run object, and other values
      // play nothing.
      if (wait == 0) {
        record.Anime().PlaySequence(sequence);
      } else if (wait == 1) {
        m_document.PushRunObject(new modules::CAnimeWait(&record, sequence));
      }
      return;
    }
    case 8: {
      const CStringUTF8 name = PopText();
      const int32_t sequence = PopInt();
      Find(name).Anime().FindSequence(sequence);
      return;
    }
    case 9: {
      const CStringUTF8 name = PopText();
      ChangeAnimeRecord& record = Find(name);
      const auto count = static_cast<int32_t>(record.Anime().GetSequenceCount());
      for (int32_t n = 0; n < count; ++n) {
        if (record.IsSequenceRunning(n)) record.Anime().FindSequence(n);
      }
      return;
    }
    case 10: {
      const CStringUTF8 name = PopText();
      const int32_t sequence = PopInt();
      ChangeAnimeRecord& record = Find(name);
      render::CChangeAnime& anime = record.Anime();
      if (sequence < 0 || static_cast<size_t>(sequence) >= anime.GetSequenceCount()) return;
      // An idle sequence is started before its task is fetched, so that its sprites can be
      // finished too; a running one is not restarted.
      if (!record.IsSequenceRunning(sequence)) anime.PlaySequence(sequence);
      if (render::CSpriteAnimeTask* task = anime.GetSequenceTask(sequence)) {
        const int count = task->GetSpriteCount();
        for (int i = 0; i < count; ++i) {
          if (render::ISpriteLayer* sprite = task->GetSprite(i)) sprite->FinishAnimes();
        }
      }
      m_document.SetRedrawFlag();
      return;
    }
    case 11:
      PushResult(registry != nullptr ? static_cast<int32_t>(registry->size()) : 0);
      return;
    case 12: {
      const int32_t index = PopInt();
      // With 3 entries, 0 to 2 are valid and 3 fails; function 11 gives the count. Positions
      // follow the registry's iteration order, so they can shift when names are added or deleted.
      if (registry == nullptr || index < 0 || static_cast<size_t>(index) >= registry->size()) {
        Fail(std::to_string(index) + " のキーは存在しません.");
      }
      auto it = registry->begin();
      std::advance(it, index);
      PushResult(it->first);
      return;
    }
    default:
      return;
  }
}
