/*
 * Runs a script's audio commands: Execute pops a command number and its arguments from the VM
 * stack and plays, stops or fades music, effect and voice channels through short-lived CFunc
 * objects. Two pieces of state steer the music. Once Initialize has read a list, the play commands
 * take IDs instead of file names, and m_current_music holds the lower-case name that PlayMusic
 * compares against to avoid a restart. Music that starts can also mark global variables as heard,
 * through the list row's flag or through the JSON data that LoadFlagData registers with the
 * document.
 */
#include "extension/audio_ext_manager.h"

#include <string>
#include <string_view>
#include <vector>

#include "audio/func_audio.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/exceptions.h"
#include "core/base/profile_json.h"
#include "modules/base_name.h"
#include "modules/module_args.h"
#include "script/script_vm.h"
#include "script/variable_table.h"

namespace extension {

using audio::CFuncAudio;
using audio::CFuncEffect;
using audio::CFuncMusic;
using audio::CFuncVoice;

namespace {

// Takes the ID and then the list's file name. The two formats below take the flag data's name and
// the zero-based position of the faulty entry.
constexpr const char kUnknownId[] = "ID %d が %s にありません。";
constexpr const char kNoName[] = "%s の %d 番目の Object に name が指定されていません。";
constexpr const char kNoFlag[] = "%s の %d 番目の Object に flag が指定されていません。";

CStringUTF8 Lower(CStringUTF8 text) {
  text.MakeLower();
  return text;
}

uint8_t LoopFlag(bool loop) { return loop ? 1 : 0; }

int32_t Count(const std::vector<std::unique_ptr<IAudioChannel>>& channels) {
  return static_cast<int32_t>(channels.size());
}

// The document's channel counts of the three kinds (0 without a document).
struct ChannelCounts {
  int32_t music = 0, effect = 0, voice = 0;
};

// Reads the sizes afresh on each call. With no document the counts stay 0, so loops over channels
// simply do nothing.
ChannelCounts CountChannels() {
  ChannelCounts counts;
  if (CVUMAWinDoc* document = GetDocument()) {
    counts.music = Count(document->GetMusicChannels());
    counts.effect = Count(document->GetEffectChannels());
    counts.voice = Count(document->GetVoiceChannels());
  }
  return counts;
}

// Global variable `index` := integer 1; `keep_type` leaves its type as it is.
// An index outside the bank writes nothing.
void SetGlobal(script::ScriptHost& host, int64_t index, bool keep_type) {
  CVariableTable* variables = host.GetVariableTable();
  // The sign is tested before the cast to unsigned. With a bank of 100 values, index 99 is
  // written, while 100 and -1 return here.
  if (variables == nullptr || index < 0 || static_cast<uint64_t>(index) >= variables->bank1.size()) {
    return;
  }
  CScriptValue& value = variables->bank1[static_cast<size_t>(index)];
  if (!keep_type) value.SetType(CScriptValue::kTypeInt);
  value.SetInt(1);
}

}  // namespace

CAudioManager::CAudioManager() = default;
CAudioManager::~CAudioManager() = default;

void CAudioManager::Execute(CScriptVM& vm, CScript&) {
  auto pop_int = [&vm] { return vm.PopInt(); };
  auto pop_loop = [&vm] { return modules::IsFlag(vm.PopInt()); };
  auto pop_text = [&vm] { return vm.PopText(); };
  CFuncMusic music(vm);
  CFuncEffect effect(vm);
  CFuncVoice voice(vm);
  const ChannelCounts counts = CountChannels();

  // The command number lies on top of the stack, with its arguments beneath it. A case has to pop
  // its own arguments in exactly this order, even those it ignores, or the values left behind
  // would be taken for something else later.
  const int32_t command = pop_int();
  switch (command) {
    case 0: {
      const CStringUTF8 file = pop_text();
      // These four values are popped and dropped, before the empty-name test, so the stack ends up
      // the same whether or not a list is loaded.
      for (int i = 0; i < 4; ++i) pop_int();
      if (!file.IsEmpty()) Initialize(vm, file);
      return;
    }
    case 1:
      StopAll(vm, pop_int());
      return;
    case 2:
    // Popped untyped, because only m_has_list decides below whether it is read as an integer ID or
    // as text.
    case 4: {
      // The music is an ID with a list, a file name without one.
      CScriptValue what = vm.Pop();
      const bool loop = pop_loop();
      // Only command 4 has a time, lying between the loop flag and the channel. Popping one for
      // command 2 would take the channel as the time.
      const int32_t time = command == 4 ? pop_int() : 0;
      const int32_t channel = pop_int();
      if (m_has_list) {
        PlayListed(vm, what.GetIntDeref(), loop, command == 4, time, channel);
      } else if (command == 2) {
        PlayMusic(vm, what.ResolveValue().GetText(), loop, channel);
      } else {
        PlayMusicFadeIn(vm, what.ResolveValue().GetText(), loop, time, channel);
      }
      return;
    }
    case 3:
      music.Stop(pop_int(), true);
      // Forgetting the name lets the next PlayMusic start the same file again. It is cleared
      // whichever channel was stopped, since one name is kept for all music channels.
      m_current_music = CStringUTF8();
      return;
    case 5: {
      // Popped in a statement of its own, because C++ does not fix the order in which call
      // arguments are evaluated. Two pops inside the call below could swap time and channel.
      const int32_t time = pop_int();
      music.FadeOutOrStop(static_cast<uint32_t>(time), pop_int());
      m_current_music = CStringUTF8();
      return;
    }
    case 6:
      for (int32_t i = 0; i < counts.music; ++i) music.Stop(i, true);
      m_current_music = CStringUTF8();
      return;
    case 7: {
      const uint32_t time = static_cast<uint32_t>(pop_int());
      for (int32_t i = 0; i < counts.music; ++i) music.FadeOutOrStop(time, i);
      m_current_music = CStringUTF8();
      return;
    }
    case 8:
      LoadFlagData(vm, pop_text());
      return;
    case 9:
    case 13: {
      const CStringUTF8 name = pop_text();
      const bool loop = pop_loop();
      const int32_t channel = pop_int();
      // Tested only after all three arguments are popped. An empty name leaves the channel as it
      // is, without stopping what plays there.
      if (name.IsEmpty()) return;
      // The cast gives both branches the common type CFuncAudio&. Without it the conditional would
      // have two unrelated derived types and would not compile.
      CFuncAudio& module = command == 9 ? static_cast<CFuncAudio&>(effect) : voice;
      module.Stop(channel, true);
      module.Play(name, LoopFlag(loop), channel, true);
      return;
    }
    case 10:
    case 14: {
      // No empty check: an empty name goes to the channel as it is.
      const CStringUTF8 name = pop_text();
      const bool loop = pop_loop();
      const uint32_t time = static_cast<uint32_t>(pop_int());
      const int32_t channel = pop_int();
      CFuncAudio& module = command == 10 ? static_cast<CFuncAudio&>(effect) : voice;
      module.Enqueue(name, LoopFlag(loop), channel);
      module.Resume(time, channel);
      module.ClearQueue(channel);
      return;
    }
    case 11:
      for (int32_t i = 0; i < counts.effect; ++i) effect.Stop(i, true);
      return;
    case 12: {
      const uint32_t time = static_cast<uint32_t>(pop_int());
      for (int32_t i = 0; i < counts.effect; ++i) effect.FadeOutOrStop(time, i);
      return;
    }
    case 15:
      for (int32_t i = 0; i < counts.voice; ++i) voice.Stop(i, true);
      return;
    case 16: {
      const uint32_t time = static_cast<uint32_t>(pop_int());
      for (int32_t i = 0; i < counts.voice; ++i) voice.FadeOutOrStop(time, i);
      return;
    }
    default:
      return;
  }
}

// ---- The music list ----

void CAudioManager::Initialize(CScriptVM& vm, const CStringUTF8& file) {
  script::ScriptHost& host = vm.GetHost();
  std::vector<uint8_t> bytes;
  host.ReadArchiveFile(file, bytes);  // a missing file is shown there and reads empty
  std::unique_ptr<csv::Table> reader;
  try {
    // A reader that throws here leaves the previous list, its name and m_has_list untouched, as
    // they are changed only further down.
    reader = gamemode::ReadMusicList(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), file);
  } catch (const gamemode::MusicListError& error) {
    throw CExecException(host.FormatScriptError(error.GetText()));
  }
  // The reference is taken before ownership moves on. Moving the pointer does not move the table
  // itself, so rows stays valid for the parse below, whether the registry or m_reader_refused ends
  // up holding it.
  const csv::Table& rows = *reader;
  std::unique_ptr<CDocumentObject> entry = std::move(reader);
  // The registry takes the reader under the file's base name; one it refuses
  // (a table of that name is there) stays here until the next list or the end.
  if (auto* document = dynamic_cast<CVUMAWinDoc*>(&host)) {
    document->AddCsvTable(entry, modules::RegistryBaseName(file));
  }
  if (entry != nullptr) m_reader_refused = std::move(entry);
  // Set before the rows are parsed, so commands 2 and 4 expect IDs from here on even if the parse
  // throws.
  m_has_list = true;
  m_list_file = file;
  try {
    gamemode::ParseMusicList(rows, file, m_music_table);
  } catch (const gamemode::MusicListError& error) {
    throw CExecException(host.FormatScriptError(error.GetText()));
  }
}

void CAudioManager::PlayListed(CScriptVM& vm, int32_t id, bool loop, bool fade, int32_t time,
                               int32_t channel) {
  auto found = m_music_table.find(id);
  if (found == m_music_table.end()) {
    // Nothing plays and no Global is written for an ID no row holds.
    modules::ShowScriptError(vm.GetHost(), FormatString(kUnknownId, id, m_list_file));
    return;
  }
  // Both values are copied out of the row before playback starts.
  const CStringUTF8 file = found->second.file;
  const int32_t flag = found->second.flag;
  if (fade) {
    PlayMusicFadeIn(vm, file, loop, time, channel);
  } else {
    PlayMusic(vm, file, loop, channel);
  }
  // The row's flag is an index into the globals: a flag of 12 makes variable 12 the integer 1.
  // This happens even when PlayMusic returned early because the music was already playing, and a
  // negative flag writes nothing.
  SetGlobal(vm.GetHost(), flag, /*keep_type=*/false);
}

// ---- Music ----

void CAudioManager::PlayMusic(CScriptVM& vm, CStringUTF8 name, bool loop, int32_t channel) {
  if (name.IsEmpty()) return;
  // Lower-cased before the comparison, so "BGM01" and "bgm01" count as the same music. Channel and
  // loop flag play no part in it: a request for the current music on another channel does nothing.
  name.MakeLower();
  if (name == m_current_music) return;  // the same music is never restarted
  CFuncMusic music(vm);
  music.Stop(channel, true);
  music.Play(name, LoopFlag(loop), channel, true);
  m_current_music = name;
  SetHeardFlag(vm, name);
}

void CAudioManager::PlayMusicFadeIn(CScriptVM& vm, CStringUTF8 name, bool loop, int32_t time,
                                    int32_t channel) {
  // Unlike PlayMusic, this neither skips an empty name nor compares with the current music, so a
  // repeated request goes to the channel again. The name is queued as written, and only the
  // recorded copy is lower-cased.
  CFuncMusic music(vm);
  music.Enqueue(name, LoopFlag(loop), channel);
  music.Resume(static_cast<uint32_t>(time), channel);
  music.ClearQueue(channel);
  m_current_music = Lower(name);
  SetHeardFlag(vm, m_current_music);
}

void CAudioManager::StopAll(CScriptVM& vm, int32_t time) {
  const ChannelCounts counts = CountChannels();
  CFuncMusic music(vm);
  CFuncEffect effect(vm);
  CFuncVoice voice(vm);
  // A time of 0 stops the channels outright, and any other value is handed on as the fade time.
  if (time == 0) {
    for (int32_t i = 0; i < counts.music; ++i) music.Stop(i, true);
    for (int32_t i = 0; i < counts.effect; ++i) effect.Stop(i, true);
    for (int32_t i = 0; i < counts.voice; ++i) voice.Stop(i, true);
  } else {
    const uint32_t steps = static_cast<uint32_t>(time);
    for (int32_t i = 0; i < counts.music; ++i) music.FadeOutOrStop(steps, i);
    for (int32_t i = 0; i < counts.effect; ++i) effect.FadeOutOrStop(steps, i);
    for (int32_t i = 0; i < counts.voice; ++i) voice.FadeOutOrStop(steps, i);
  }
  m_current_music = CStringUTF8();
}

// ---- Heard flags ----

CProfileJsonDocument* CAudioManager::FindFlagData(script::ScriptHost& host) const {
  // The data is looked up by name on each use instead of through a kept pointer, because the
  // document's registry owns it. Null means no data was loaded, the host is not a CVUMAWinDoc, or
  // the name is no longer registered.
  if (m_flag_data_name.IsEmpty()) return nullptr;
  auto* document = dynamic_cast<CVUMAWinDoc*>(&host);
  return document != nullptr ? document->FindJson(m_flag_data_name) : nullptr;
}

void CAudioManager::LoadFlagData(CScriptVM& vm, const CStringUTF8& file) {
  script::ScriptHost& host = vm.GetHost();
  auto* document = dynamic_cast<CVUMAWinDoc*>(&host);
  // The old data goes first, which frees its name so that the same file can be loaded again. If
  // the new file then fails to parse, no flag data remains and SetHeardFlag does nothing.
  if (!m_flag_data_name.IsEmpty()) {
    // The name is recorded only for a document the registry took from us.
    if (document != nullptr) document->RemoveJson(m_flag_data_name);
    m_flag_data_name = CStringUTF8();
  }
  std::vector<uint8_t> bytes;
  host.ReadArchiveFile(file, bytes);  // a missing file is shown there and reads empty
  std::string text(bytes.begin(), bytes.end());
  // Keeps the text up to the first NUL byte. Without one, find returns npos and substr keeps
  // everything.
  text = text.substr(0, text.find('\0'));
  // Drops a UTF-8 byte order mark, so the parser sees the JSON text from its first character.
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  auto data = std::make_unique<CProfileJsonDocument>(CStringUTF8(std::move(text)));
  if (data->HasError()) {
    const CStringUTF8 message = FormatString("%s\n%s", data->GetErrorText(), file);
    host.ShowMessageBox(host.FormatScriptError(message), 0);
    return;
  }
  const CStringUTF8 name = modules::RegistryBaseName(Lower(file));
  if (document == nullptr) return;
  // A document of that name stays; the new one is dropped, and its name is
  // not recorded, so a later load never removes the other owner's document.
  if (document->AddJson(data, name)) m_flag_data_name = name;
}

void CAudioManager::SetHeardFlag(CScriptVM& vm, CStringUTF8 name) {
  script::ScriptHost& host = vm.GetHost();
  CProfileJsonDocument* data = FindFlagData(host);
  IProfileJson* root = data != nullptr ? data->GetRoot() : nullptr;
  // GetKind is a set of bits, hence the mask instead of an equality test. Missing data or a root
  // that is not an object ends the call silently, so flag data is optional.
  if (root == nullptr || !(root->GetKind() & kJsonObject)) return;
  name.MakeLower();
  int32_t index = 0;
  for (IProfileJson* member : root->GetChildren()) {
    IProfileJson* entry_name = member->GetMember("name");
    IProfileJson* flag = member->GetMember("flag");
    // Entries are checked as the search reaches them. A faulty one before the match shows a
    // message and ends the search with no flag set, while one after the match goes unnoticed. If
    // both members are missing, the name is reported.
    if (entry_name == nullptr || flag == nullptr) {
      const char* format = entry_name == nullptr ? kNoName : kNoFlag;
      host.ShowMessageBox(host.FormatScriptError(FormatString(format, m_flag_data_name, index)), 0);
      return;
    }
    if (entry_name->GetString() == name) {
      // Only a whole non-negative number names a variable.
      if (flag->GetKind() & (kJsonInt | kJsonInt64)) {
        SetGlobal(host, static_cast<int64_t>(flag->GetDouble()), /*keep_type=*/true);
      }
      // The first entry with the name decides, and later duplicates are not looked at.
      return;
    }
    ++index;
  }
}

std::unique_ptr<CAudioManager> CreateAudioManager() { return std::make_unique<CAudioManager>(); }

}  // namespace extension
