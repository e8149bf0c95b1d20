#pragma once
// CVUMAWinDoc: the game in progress. It is the bottom run object; each Update
// executes one instruction of the script on top of its current frame. It owns
// the virtual machine, the frames of running scripts, the data and script
// archives, the variable table and the two flag tables, the frame-value stacks,
// the text buffer, the choice list, the history and the registries in which
// the script modules keep what scripts name by number or by name.
//
// Frames: a frame is a stack of running scripts; only the top script of the
// top frame runs. A plug-in function run as a run object gets its own frame by
// pushing the document again; its Start then only opens that frame, and its End
// drops it. Scripts of kinds 0 and 6 are owned by their frame and deleted when
// it drops them; other kinds belong to whoever made them.
//
// The document never throws from its two file reads: a failure is shown with
// the script trace and the read answers false.
//
// Ownership: created by the application on first use, deleted at exit; never
// deleted by the frame (it is persistent). Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app/backlog_list.h"
#include "core/app/document_registry.h"
#include "core/app/frame_services.h"
#include "core/app/media_stream_slot.h"
#include "core/app/run_object.h"
#include "core/app/sprite_anime_manager.h"
#include "core/base/profile_json_document.h"
#include "core/base/string_utf8.h"
#include "script/script.h"
#include "script/script_host.h"
#include "script/script_vm.h"
#include "script/variable_table.h"

class CArchiveFile;
class CWndEventModule;

class CVUMAWinDoc : public CRunObject, public script::ScriptHost {
 public:
  using tagDOCUMENT_CODE = ::tagDOCUMENT_CODE;
  using Frame = std::vector<CScript*>;

  // The name of the flag-table records that save the running scripts.
  static constexpr const char* kMessageStackRecord = "message stack";

  CVUMAWinDoc();
  ~CVUMAWinDoc() override;

  // ---- Run object ----
  bool Start() override { return Init(); }
  bool Init();
  bool Update() override;
  void End() override;

  // ---- State flags of the variable table ----
  bool TestStateFlag(uint32_t bits) const;
  // Mode 0 clears the bits, 1 sets them, 2 answers whether any is set; other
  // modes and a missing table answer false.
  bool ChangeSystemFlag(uint32_t bits, int32_t mode);

  // ---- Frames and scripts ----
  std::vector<CScript*>& GetScriptStack() override;
  std::unique_ptr<CScript> LoadScript(const CStringUTF8& name, int32_t kind) override;
  void AttachScript(CScript* script) override;
  void PushScript(CScript* script) override;
  bool PopScript() override;
  void PopFrame() override;
  void RunScriptNested(CScript* script) override;
  void RunCodeNested(const script::CodeAddress& code) override;
  CStringUTF8 FormatScriptError(const CStringUTF8& message) override;
  void SetPendingScript(CScript* script) override { m_pending_script = script; }
  void StartScriptAsRunObject(CScript* script) override;
  CScript* GetPendingScript() const { return m_pending_script; }
  void SaveMessageStack(CFlagTable& table) override;
  // Rebuilds the frames from the table's records. The records come from save
  // files, so every name and position is checked first: a damaged stack throws
  // CExecException and leaves the frames as they were.
  void RestoreMessageStack(const CFlagTable& table);
  // The checking half of the restore: loads the scripts the records name, at
  // their positions, and changes nothing (a slot load checks a file with it).
  // Throws CExecException naming what is damaged.
  std::vector<std::unique_ptr<CScript>> LoadMessageStack(const CFlagTable& table);
  // Deletes the owned scripts of the current frame and empties it.
  void ClearScripts();
  // How many nested runs are in progress (escape code, choice captions,
  // plug-in functions run to their end, tasks, animation stages).
  int GetNestedDepth() const { return m_nested_depth; }
  // Nested runs deeper than this are refused with CExecException "Nested
  // script calls are too deep." instead of exhausting the native stack.
  static constexpr int kMaxNestedRuns = 64;
  size_t GetFrameCount() const { return m_frames.size(); }
  const std::vector<Frame>& GetFrames() const { return m_frames; }

  // ---- Resets of the frame's control events ----
  // The common part of resume and restart: the VM's value stack emptied with
  // its underflow check off, the queued sprite animations removed.
  void ResetForControlEvent();
  // Resume: scripts rebuilt from the snapshot, then the snapshot copied over
  // the live flag table.
  void ResumeFromSnapshot();
  // Restart: the start-up script loaded again and attached.
  void Restart();
  const CStringUTF8& GetStartupScriptName() const { return m_startup_name; }
  void SetStartupScriptName(const CStringUTF8& name) override { m_startup_name = name; }
  // The window-event plug-in signalled: its "GetEventCode" is called (the
  // frame then runs the plug-in's handler).
  void NotifyWindowEventSignal();
  // The main window's hook for window-event plug-ins, made at the first start;
  // null before.
  CWndEventModule* GetWndEventModule() { return m_wnd_event.get(); }

  // ---- Archives and files ----
  bool ReadArchiveFile(const CStringUTF8& name, std::vector<uint8_t>& out) override;
  bool ReadDiskFile(const CStringUTF8& name, std::vector<uint8_t>& out) override;

  // ---- Registries ----
  IdObjectMap& GetSprites() { return m_sprites; }
  IdObjectMap& GetContainers() { return m_containers; }
  IdObjectMap& GetBalloons() { return m_balloons; }
  NamedObjectMap<CDocumentObject>& GetCharacterPacks() { return m_character_packs; }
  NamedObjectMap<CDocumentObject>& GetPicturePacks() { return m_picture_packs; }
  NamedObjectMap<CDocumentObject>& GetStylePackages() { return m_style_packages; }
  SharedNamedObjectMap<CDocumentObject>& GetPackageImageSets() { return m_image_sets; }
  NamedObjectMap<CDocumentObject>& GetChangeAnimes() { return m_change_animes; }
  NamedObjectMap<CProfileJsonDocument>& GetJsonDocuments() { return m_json_documents; }
  NamedObjectMap<CDocumentObject>& GetCsvTables() { return m_csv_tables; }
  NamedObjectMap<CDocumentObject>& GetAreaMaps() { return m_area_maps; }
  // True when added; false (map unchanged, the document stays with the caller)
  // when the name is taken.
  bool AddJson(std::unique_ptr<CProfileJsonDocument>& document, const CStringUTF8& name);
  void RemoveJson(const CStringUTF8& name);
  CProfileJsonDocument* FindJson(const CStringUTF8& name);
  bool AddCsvTable(std::unique_ptr<CDocumentObject>& table, const CStringUTF8& name);
  CDocumentObject* FindCsvTable(const CStringUTF8& name);
  CDocumentObject* FindAreaMap(const CStringUTF8& name);

  // ---- Other parts ----
  CScriptVM* GetVM() { return m_vm.get(); }
  ISpriteAnimeManager* GetSpriteAnimeManager() { return m_sprite_anime.get(); }
  CBacklogList& GetBacklog() { return m_backlog; }
  // The already-read record: one bit per message; empty until a script creates it.
  std::optional<std::vector<uint8_t>>& GetReadBuffer() { return m_read_buffer; }
  // The sound channels of modules 29-31 (audio::IWaveManager objects), by
  // channel number; deleted at the last End, before the sound device goes.
  std::vector<std::unique_ptr<IAudioChannel>>& GetMusicChannels() { return m_music; }
  std::vector<std::unique_ptr<IAudioChannel>>& GetEffectChannels() { return m_effects; }
  std::vector<std::unique_ptr<IAudioChannel>>& GetVoiceChannels() { return m_voices; }
  CArchiveFile* GetDataArchive() { return m_data_archive.get(); }
  // The movie player (audio/movie's CMediaStream); null without one.
  IMediaStream* GetMediaStream() { return m_media.get(); }

  // ---- script::ScriptHost ----
  CVariableTable* GetVariableTable() override { return m_variables.get(); }
  CFlagTable& GetLiveFlagTable() override { return m_live_flags; }
  CFlagTable& GetSnapshotFlagTable() override { return m_snapshot_flags; }
  CStringUTF8& GetTextBuffer() override { return m_text; }
  std::vector<script::ChoiceEntry>& GetChoiceList() override { return m_choices; }
  CVariableTable* GetTopFrameValues() override;
  void PushFrameValues(std::unique_ptr<CVariableTable> values) override;
  int32_t GetFrameValueStackIndex() override { return m_frame_value_index; }
  void SetFrameValueStackIndex(int32_t index) override { m_frame_value_index = index == 1 ? 1 : 0; }
  void BeginHistoryEntry() override;
  void AppendHistoryCode(uint8_t byte) override;
  void RecordSeekPoint(int32_t point) override;
  int32_t ShowMessageBox(const CStringUTF8& text, uint32_t type) override;
  uint32_t GetTickTime() override;
  void Sleep(uint32_t ms) override;
  uint32_t GetFrameRandom() override;
  void SetRedrawFlag() override;
  uint32_t& GetSystemRequestWord() override;
  uint32_t& GetActiveSystemRequest() override;
  bool PushRunObject(CRunObject* object) override;
  [[noreturn]] void ThrowExceptionEvent(script::ExceptionEvent event) override;
  void DrawMenuBar() override;
  void SetAnimationSpeedMode(int32_t mode) override;
  script::SettingValue GetSettingByPath(const CStringUTF8& key_path) override;
  bool PathExists(const CStringUTF8& path) override;

 private:
  void DeleteFrame(Frame& frame);
  void RunNested(CScript* script);
  bool PopScriptOf(Frame& frame);
  void AttachScriptNow(Frame& frame, CScript* script);
  void ApplyDeferredChanges();
  void DiscardDeferredChanges();
  void ShowFileError(const CStringUTF8& message);
  void ReleaseAudio();

  // The script on top of the current frame, kept so that a frame's Update
  // reaches it without walking the frame list; null when it must be looked
  // up. Everything that changes m_frames or hands out a frame to change
  // (GetScriptStack, and through it every push, pop and attach) clears it.
  void ScriptsChanged() { m_running_script = nullptr; }

  std::vector<Frame> m_frames;
  CScript* m_running_script = nullptr;

  // A jump or call made while nested code runs (module 10, a plug-in function
  // started from escape code, ...) waits here until the instruction that
  // started the nested run has finished: the scripts that instruction is
  // still using are never deleted or covered under it.
  struct DeferredChange {
    CScript* script;     // owned by the frame it goes to (deleted if that is gone)
    size_t frame_index;  // the frame the nested code ran in
    bool replace;        // a jump: the frame's scripts are replaced
  };
  std::vector<DeferredChange> m_deferred;
  int m_nested_depth = 0;
  size_t m_nested_frame = 0;  // frame of the innermost nested run
  std::unique_ptr<CScriptVM> m_vm;
  CScript* m_pending_script = nullptr;  // not owned
  CStringUTF8 m_startup_name;
  std::unique_ptr<CVariableTable> m_variables;
  std::vector<std::unique_ptr<CVariableTable>> m_frame_values[2];
  int32_t m_frame_value_index = 0;
  CFlagTable m_live_flags;
  CFlagTable m_snapshot_flags;
  std::unique_ptr<CArchiveFile> m_data_archive;

  IdObjectMap m_sprites;
  IdObjectMap m_containers;
  IdObjectMap m_balloons;
  NamedObjectMap<CDocumentObject> m_character_packs;
  NamedObjectMap<CDocumentObject> m_picture_packs;
  NamedObjectMap<CDocumentObject> m_style_packages;
  SharedNamedObjectMap<CDocumentObject> m_image_sets;
  NamedObjectMap<CDocumentObject> m_change_animes;
  NamedObjectMap<CProfileJsonDocument> m_json_documents;
  NamedObjectMap<CDocumentObject> m_csv_tables;
  NamedObjectMap<CDocumentObject> m_area_maps;

  std::unique_ptr<ISpriteAnimeManager> m_sprite_anime;
  std::vector<std::unique_ptr<IAudioChannel>> m_music;
  std::vector<std::unique_ptr<IAudioChannel>> m_effects;
  std::vector<std::unique_ptr<IAudioChannel>> m_voices;
  bool m_audio_open = false;
  std::unique_ptr<IMediaStream> m_media;  // goes before the sound device
  CStringUTF8 m_text;
  CBacklogList m_backlog;
  std::optional<std::vector<uint8_t>> m_read_buffer;
  std::vector<script::ChoiceEntry> m_choices;
  std::unique_ptr<CWndEventModule> m_wnd_event;
};
