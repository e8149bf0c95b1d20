#pragma once
// Extension 4 of script module 100: music, effects and voices for scripts
// outside the game mode. Music by ID from the game mode's CSV music list with
// a heard flag in the Global bank, or by file name without a list; heard
// flags from a JSON flag data file; effects and voices with or without a
// fade-in; one channel or all of a kind stopped or faded out. It sets no
// volumes: every sound plays at the volume its channel holds.
//
// Commands (the first argument is popped first; none pushes; any other
// command pops nothing more; loop is true only for 1; times are fade steps
// of 15 ms):
//   0 list file, four unused integers   loads the music list (an empty name
//                                       loads nothing); a second list adds
//                                       its rows to the same table
//   1 time                              stops (time 0) or fades out every channel
//   2 music, loop, channel              plays the music: an ID with a list
//                                       (its Global flag := 1), else a file;
//                                       the music already current is not
//                                       restarted, whatever the channel
//   3 channel                           stops that music channel
//   4 music, loop, time, channel        plays the music fading in (always)
//   5 time, channel                     fades out that music channel
//   6                                   stops every music channel
//   7 time                              fades out every music channel
//   8 flag data file                    loads the heard flags (JSON)
//   9 name, loop, channel               plays an effect (an empty name: nothing)
//   10 name, loop, time, channel        plays an effect fading in
//   11 / 12 time                        stops / fades out every effect channel
//   13 name, loop, channel              plays a voice (an empty name: nothing)
//   14 name, loop, time, channel        plays a voice fading in
//   15 / 16 time                        stops / fades out every voice channel
// Commands 1, 3 and 5-7 forget the current music, so it plays again.
//
// Flag data: a root object whose members are objects {"name": music file in
// lower case, "flag": Global variable number}. When a music starts, the
// members are walked in file order up to the first whose name equals the
// lower-cased file name, and that Global variable's integer becomes 1. A
// member without "name" or "flag" shows "%s の %d 番目の Object に name が指定
// されていません。" (or "flag"), with the data's name and the member's index,
// and ends the walk. The data is filed in the document's JSON registry under
// its lower-cased base name (the scripts' JSON module reads it there); a name
// that registry holds already keeps its document, and the manager then has no
// flag data and never removes that document.
//
// Ownership: module 100 makes the manager on the first call of id 4 and
// deletes it at exit. The music list reader belongs to the document's CSV
// registry (a reader it refuses stays with the manager); the flag data
// belongs to the JSON registry and is found there by name at each use.
// Every call works on temporary channel modules over the call's VM. Main
// thread only.
#include <cstdint>
#include <memory>

#include "core/app/ex_context.h"
#include "core/base/string_utf8.h"
#include "extension/gamemode/music_list.h"

class CDocumentObject;
class CProfileJsonDocument;
class CVariableTable;

namespace script {
class ScriptHost;
}

namespace extension {

class CAudioManager final : public ExModule {
 public:
  CAudioManager();
  ~CAudioManager() override;

  void Execute(CScriptVM& vm, CScript& script) override;

  const gamemode::MusicTable& GetMusicTable() const { return m_music_table; }
  const CStringUTF8& GetCurrentMusic() const { return m_current_music; }
  const CStringUTF8& GetFlagDataName() const { return m_flag_data_name; }

 private:
  void Initialize(CScriptVM& vm, const CStringUTF8& file);
  void StopAll(CScriptVM& vm, int32_t time);
  void PlayMusic(CScriptVM& vm, CStringUTF8 name, bool loop, int32_t channel);
  void PlayMusicFadeIn(CScriptVM& vm, CStringUTF8 name, bool loop, int32_t time, int32_t channel);
  // Commands 2 and 4 with a list: the entry's file, then its Global flag.
  void PlayListed(CScriptVM& vm, int32_t id, bool loop, bool fade, int32_t time, int32_t channel);
  void LoadFlagData(CScriptVM& vm, const CStringUTF8& file);
  void SetHeardFlag(CScriptVM& vm, CStringUTF8 name);
  // The registered flag data, or null.
  CProfileJsonDocument* FindFlagData(script::ScriptHost& host) const;

  std::unique_ptr<CDocumentObject> m_reader_refused;
  bool m_has_list = false;
  CStringUTF8 m_list_file;
  gamemode::MusicTable m_music_table;
  CStringUTF8 m_current_music;
  CStringUTF8 m_flag_data_name;
};

std::unique_ptr<CAudioManager> CreateAudioManager();

}  // namespace extension
