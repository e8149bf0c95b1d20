#pragma once
// TemplateContext: the game-mode configuration. The template manager's start
// (sub-command 0) pops its 103 arguments into the named fields below, in
// script order (argument 1 is popped first); then come the channel counts,
// the shared animation sync and the documents the game-mode modules share.
// Every game-mode module keeps a pointer to its manager's context.
//
// Argument kinds: int (the integer through the reference chain), flag (true
// only when that integer is 1), percentage (the integer / 100, as a float),
// text, and argument 13, one script value copied whole. Arguments 7, 10, 13,
// 98 and 103 are kept and read by nothing.
//
// TemplateArguments() is the one table (number, kind, field name, member)
// that drives the pop, the tests' argument builder and lookups by number.
//
// Ownership: the context owns the sync and the documents. Main thread only.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <variant>

#include "core/base/profile_json_document.h"
#include "core/base/string_utf8.h"
#include "modules/sprite_anime_sync.h"
#include "script/script_value.h"

class CScriptVM;
namespace script {
class ScriptHost;
}

namespace gamemode {

struct TemplateContext {
  // ---- Arguments of sub-command 0, in script order ----
  int32_t ImagePriority = 0;   // 1: image banks' priority
  int32_t ImageSlotCount = 0;  // 2: image overlay slots
  int32_t PageAnimeTime = 0;   // 3: image default time, the comic pages' animation (ms)
  int32_t CharEntryCount = 0;  // 4: character entries
  int32_t CharPriority = 0;    // 5
  int32_t CharDefaultTime = 0; // 6 (ms)
  CStringUTF8 KeptText7;       // 7: kept
  int32_t FadePriority = 0;    // 8: fade sprite priority
  int32_t ScreenFadeTime = 0;  // 9: default fade time, the screens' fades and slides (ms)
  int32_t KeptInt10 = 0;       // 10: kept
  bool MusicListEnabled = false;  // 11
  CStringUTF8 MusicListFile;      // 12
  CScriptValue KeptValue13;       // 13: kept (copied by assignment)
  int32_t BalloonCount = 0;       // 14
  CStringUTF8 DecideSound;        // 15: first system sound
  CStringUTF8 CancelSound;        // 16: second system sound
  CStringUTF8 CursorOverSound;    // 17: third system sound
  CStringUTF8 PresentationMode;   // 18: "adv" or the comic mode; the save files' "%s"
  // 19-48: the configuration screen shows the element.
  bool ShowSystemEffect = false;       // 19 "adv_system:effect"
  bool ShowSystemScreen = false;       // 20 "adv_system:screen"
  bool ShowSystemDialog = false;       // 21 "adv_system:dialog"
  bool ShowSystemMouseHide = false;    // 22 "adv_system:mousehide"
  bool ShowSystemAuto = false;         // 23 "adv_system:auto"
  bool ShowSystemMouseMove = false;    // 24 "adv_system:mousemove"
  bool ShowSystemIcon = false;         // 25 "adv_system:icon"
  bool ShowSystemShooting = false;     // 26 "adv_system:shooting"
  bool ShowSystemContinue = false;     // 27 "adv_system:continue"
  bool ShowTextWnd = false;            // 28 "adv_textwnd"
  bool ShowTextSpeed = false;          // 29 "adv_textspeed"
  bool ShowAutoSpeed = false;          // 30 "adv_autospeed"
  bool ShowTextReadColor = false;      // 31 "adv_text:readcolor"
  bool ShowTextAllSkip = false;        // 32 "adv_text:allskip"
  bool ShowTextOneMes = false;         // 33 "adv_text:onemes"
  bool ShowTextSkipContinue = false;   // 34 "adv_text:skipcontinue"
  bool ShowTextAutoCancel = false;     // 35 "adv_text:autocancel"
  bool ShowMaster = false;             // 36 "adv_master"
  bool ShowVoice = false;              // 37 "adv_voice"
  bool ShowBGVoice = false;            // 38 "adv_bgvoice"
  bool ShowMusic = false;              // 39 "adv_music"
  bool ShowMusicVoice = false;         // 40 "adv_musicvoice"
  bool ShowMovie = false;              // 41 "adv_movie"
  bool ShowSE = false;                 // 42 "adv_se"
  bool ShowBGSE = false;               // 43 "adv_bgse"
  bool ShowSysSE = false;              // 44 "adv_sysse"
  bool ShowSoundVoiceSkip = false;     // 45 "adv_sound:voiceskip"
  bool ShowSoundMusicVoice = false;    // 46 "adv_sound:musicvoice"
  bool ShowSoundAutoVoice = false;     // 47 "adv_sound:autovoice"
  bool ShowComicPageAnime = false;     // 48 "comic:pageanm"
  // 49-57: defaults of "System".
  bool DefaultEffect = false;
  bool DefaultFullScreen = false;
  bool DefaultDialog = false;
  bool DefaultMouseHide = false;
  bool DefaultAutoSave = false;
  bool DefaultMouseMove = false;
  bool DefaultAutoSkipIcon = false;
  bool DefaultShooting = false;
  bool DefaultContinue = false;
  // 58-65: defaults of "Text".
  float DefaultWndAlpha = 0.0f;
  float DefaultTextSpeed = 0.0f;
  float DefaultAutoSpeed = 0.0f;
  bool DefaultTextColor = false;
  bool DefaultTextAllSkip = false;
  bool DefaultTextSkip = false;  // 63
  bool DefaultSkipContinue = false;
  bool DefaultAutoCancel = false;
  // 66-85: defaults of "Sound".
  float DefaultMasterVolume = 0.0f;      // 66
  bool DefaultMasterMute = false;        // 67
  float DefaultVoiceVolume = 0.0f;       // 68
  bool DefaultVoiceMute = false;         // 69
  float DefaultBGVoiceVolume = 0.0f;     // 70
  bool DefaultBGVoiceMute = false;       // 71
  float DefaultMusicVolume = 0.0f;       // 72
  bool DefaultMusicMute = false;         // 73
  float DefaultVoiceMusicVolume = 0.0f;  // 74
  float DefaultMovieVolume = 0.0f;       // 75
  bool DefaultMovieMute = false;         // 76
  float DefaultEffectVolume = 0.0f;      // 77
  bool DefaultEffectMute = false;        // 78
  float DefaultBGEffectVolume = 0.0f;    // 79
  bool DefaultBGEffectMute = false;      // 80
  float DefaultSystemVolume = 0.0f;      // 81
  bool DefaultSystemMute = false;        // 82
  bool DefaultVoiceCancel = false;       // 83
  bool DefaultVoiceMusic = false;        // 84
  bool DefaultAutoVoice = false;         // 85
  bool DefaultPageAnime = false;         // 86: "Comic" "PageAnime"
  bool ModeButtonEnabled = false;        // 87: the title's "mode" button
  CStringUTF8 TitleLogoPackage;          // 88
  bool ExtraButtonEnabled = false;       // 89: the extra modes exist
  bool SeekButtonsEnabled = false;       // 90: seek files and the seek items
  int32_t NameTextColour = 0;            // 91: 0xRRGGBB
  int32_t ReadTextColour = 0;            // 92: 0xRRGGBB
  int32_t TypeInterval = 0;              // 93 (ms)
  int32_t AutoWaitPerChar = 0;           // 94 (ms)
  int32_t AutoWaitMin = 0;               // 95 (ms)
  int32_t MouseHideTime = 0;             // 96: idle time before the cursor hides (ms)
  CStringUTF8 StartupScript;             // 97: what system command 1 restarts with
  CStringUTF8 KeptText98;                // 98: kept
  CStringUTF8 MusicSampleSound;          // 99
  CStringUTF8 EffectSampleSound;         // 100
  CStringUTF8 VoiceSampleSound;          // 101
  CStringUTF8 SystemSampleSound;         // 102
  int32_t KeptInt103 = 0;                // 103: kept

  // ---- Filled at the first start ----
  int32_t MusicChannelCount = 0;
  int32_t EffectChannelCount = 0;
  int32_t VoiceChannelCount = 0;
  // Run or stopped by sub-command 7; handed to the image and character managers.
  std::unique_ptr<modules::CSpriteAnimeSync> SharedAnimeSync;
  // The settings ("%%SAVE%%%s_systemstatus.json").
  std::unique_ptr<CProfileJsonDocument> SettingsDocument;
  // Empty until their user loads one.
  std::unique_ptr<CProfileJsonDocument> GalleryDocument;
  std::unique_ptr<CProfileJsonDocument> SoundDataDocument;
  std::unique_ptr<CProfileJsonDocument> SceneDocument;

  // The script host of the last template call (the document in the engine,
  // which outlives the modules' use of it); messages and the speed mode go
  // there (MessageHost).
  script::ScriptHost* Host = nullptr;

  bool IsAdvMode() const { return PresentationMode == CStringUTF8("adv"); }
};

inline constexpr int32_t kTemplateArgumentCount = 103;

enum class TemplateArgKind { kInt, kFlag, kPercent, kText, kValue };

struct TemplateArgument {
  int32_t number;  // 1..103, in pop order
  TemplateArgKind kind;
  std::string_view name;  // the field's name
  std::variant<int32_t TemplateContext::*, bool TemplateContext::*, float TemplateContext::*,
               CStringUTF8 TemplateContext::*, CScriptValue TemplateContext::*>
      field;
};

// The 103 arguments, by number (element i is argument i + 1).
std::span<const TemplateArgument> TemplateArguments();
// The argument of that number or field name; null when there is none.
const TemplateArgument* FindTemplateArgument(int32_t number);
const TemplateArgument* FindTemplateArgument(std::string_view name);

// Stores `value` into the argument's field, converted as its kind says.
void StoreTemplateArgument(TemplateContext& context, const TemplateArgument& argument,
                           const CScriptValue& value);
// Whether the configuration element of argument 19..48 is shown; false for
// another number.
bool IsConfigElementShown(const TemplateContext& context, int32_t number);

// Where game-mode messages go: the context's host, else the current
// application's document (null when neither lives).
script::ScriptHost* MessageHost(const TemplateContext& context);
// The message with the script trace in an OK box (the box alone without a
// host).
void ShowGameModeError(const TemplateContext& context, const CStringUTF8& message);

}  // namespace gamemode
