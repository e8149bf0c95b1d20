#pragma once
// GameModeView: what the game-mode audio manager, waits and tasks read of the
// template manager's context. The template manager hands them a view over its
// context; tests hand them a plain one. Every value is read at each use, so a
// later start's arguments and a changed setting take effect at the next call.
#include <cstdint>
#include <memory>

#include "core/base/profile_json_document.h"
#include "core/base/string_utf8.h"
#include "extension/gamemode/template_context.h"

namespace gamemode {

class GameModeView {
 public:
  virtual ~GameModeView() = default;
  // The settings document ("Sound", "System", ... sections); null before the
  // first start made it.
  virtual CProfileJsonDocument* GetSettings() = 0;
  // "adv", "comic", ...
  virtual CStringUTF8 GetModeName() const = 0;
  // Whether music commands take list IDs, and the list's file.
  virtual bool UsesMusicList() const = 0;
  virtual CStringUTF8 GetMusicListFile() const = 0;
  // The system sounds: 0 decide, 1 cancel, 2 the third one.
  virtual CStringUTF8 GetSystemSound(int index) const = 0;
  // The slot that holds the loaded sound data (null while none is loaded).
  virtual std::unique_ptr<CProfileJsonDocument>& GetSoundDataSlot() = 0;
  // The idle time in ms after which the cursor hides.
  virtual int32_t GetMouseHideTime() const = 0;
};

// The setting at "Section" "Key" of the view's document, or null.
IProfileJson* FindSetting(GameModeView& view, const char* section, const char* key);
// A boolean setting: true only for the text "1"; false when missing.
bool ReadSettingBool(GameModeView& view, const char* section, const char* key);
// A volume setting held to 0-1 (missing or not a number reads 0).
float ReadSettingVolume(GameModeView& view, const char* section, const char* key);
// Writes a boolean with the boolean setter, adding the key when missing.
void WriteSettingBool(GameModeView& view, const char* section, const char* key, bool value);

// The view over the template manager's context.
class TemplateView final : public GameModeView {
 public:
  explicit TemplateView(TemplateContext& context) : m_context(context) {}
  CProfileJsonDocument* GetSettings() override { return m_context.SettingsDocument.get(); }
  CStringUTF8 GetModeName() const override { return m_context.PresentationMode; }
  bool UsesMusicList() const override { return m_context.MusicListEnabled; }
  CStringUTF8 GetMusicListFile() const override { return m_context.MusicListFile; }
  CStringUTF8 GetSystemSound(int index) const override {
    return index == 0 ? m_context.DecideSound
         : index == 1 ? m_context.CancelSound
         : index == 2 ? m_context.CursorOverSound
                      : CStringUTF8();
  }
  std::unique_ptr<CProfileJsonDocument>& GetSoundDataSlot() override {
    return m_context.SoundDataDocument;
  }
  int32_t GetMouseHideTime() const override { return m_context.MouseHideTime; }

 private:
  TemplateContext& m_context;
};

// A view over fixed values, for tests and tools.
class PlainGameModeView : public GameModeView {
 public:
  CProfileJsonDocument* GetSettings() override { return settings.get(); }
  CStringUTF8 GetModeName() const override { return mode; }
  bool UsesMusicList() const override { return music_list; }
  CStringUTF8 GetMusicListFile() const override { return music_list_file; }
  CStringUTF8 GetSystemSound(int index) const override {
    return index >= 0 && index < 3 ? system_sounds[index] : CStringUTF8();
  }
  std::unique_ptr<CProfileJsonDocument>& GetSoundDataSlot() override { return sound_data; }
  int32_t GetMouseHideTime() const override { return mouse_hide_ms; }

  std::unique_ptr<CProfileJsonDocument> settings;
  CStringUTF8 mode = "adv";
  bool music_list = false;
  CStringUTF8 music_list_file;
  CStringUTF8 system_sounds[3];
  std::unique_ptr<CProfileJsonDocument> sound_data;
  int32_t mouse_hide_ms = 0;
};

}  // namespace gamemode
