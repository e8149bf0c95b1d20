/*
 * Describes the game's start-up configuration as a table that ties each argument's number and name
 * to a conversion kind and a TemplateContext field. Code that fills the context can walk the table
 * or look up a row by number or name, then hand the row and a script value to
 * StoreTemplateArgument, which converts the value and writes the one field the row points at.
 * Lookup by number relies on row n standing at index n - 1, so the order of the rows matters as
 * much as their content. The remaining functions read a filled context: one tells whether a
 * settings element is shown, the others choose where a game-mode error appears.
 */
#include "extension/gamemode/template_context.h"

#include <array>
#include <cstddef>

#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "modules/module_args.h"
#include "platform/message_box.h"

namespace gamemode {
namespace {

using K = TemplateArgKind;
using C = TemplateContext;

// One row per argument, in pop order.
const std::array<TemplateArgument, kTemplateArgumentCount> kArguments = {{
    {1, K::kInt, "ImagePriority", &C::ImagePriority},
    {2, K::kInt, "ImageSlotCount", &C::ImageSlotCount},
    {3, K::kInt, "PageAnimeTime", &C::PageAnimeTime},
    {4, K::kInt, "CharEntryCount", &C::CharEntryCount},
    {5, K::kInt, "CharPriority", &C::CharPriority},
    {6, K::kInt, "CharDefaultTime", &C::CharDefaultTime},
    {7, K::kText, "KeptText7", &C::KeptText7},
    {8, K::kInt, "FadePriority", &C::FadePriority},
    {9, K::kInt, "ScreenFadeTime", &C::ScreenFadeTime},
    {10, K::kInt, "KeptInt10", &C::KeptInt10},
    {11, K::kFlag, "MusicListEnabled", &C::MusicListEnabled},
    {12, K::kText, "MusicListFile", &C::MusicListFile},
    {13, K::kValue, "KeptValue13", &C::KeptValue13},
    {14, K::kInt, "BalloonCount", &C::BalloonCount},
    {15, K::kText, "DecideSound", &C::DecideSound},
    {16, K::kText, "CancelSound", &C::CancelSound},
    {17, K::kText, "CursorOverSound", &C::CursorOverSound},
    {18, K::kText, "PresentationMode", &C::PresentationMode},
    {19, K::kFlag, "ShowSystemEffect", &C::ShowSystemEffect},
    {20, K::kFlag, "ShowSystemScreen", &C::ShowSystemScreen},
    {21, K::kFlag, "ShowSystemDialog", &C::ShowSystemDialog},
    {22, K::kFlag, "ShowSystemMouseHide", &C::ShowSystemMouseHide},
    {23, K::kFlag, "ShowSystemAuto", &C::ShowSystemAuto},
    {24, K::kFlag, "ShowSystemMouseMove", &C::ShowSystemMouseMove},
    {25, K::kFlag, "ShowSystemIcon", &C::ShowSystemIcon},
    {26, K::kFlag, "ShowSystemShooting", &C::ShowSystemShooting},
    {27, K::kFlag, "ShowSystemContinue", &C::ShowSystemContinue},
    {28, K::kFlag, "ShowTextWnd", &C::ShowTextWnd},
    {29, K::kFlag, "ShowTextSpeed", &C::ShowTextSpeed},
    {30, K::kFlag, "ShowAutoSpeed", &C::ShowAutoSpeed},
    {31, K::kFlag, "ShowTextReadColor", &C::ShowTextReadColor},
    {32, K::kFlag, "ShowTextAllSkip", &C::ShowTextAllSkip},
    {33, K::kFlag, "ShowTextOneMes", &C::ShowTextOneMes},
    {34, K::kFlag, "ShowTextSkipContinue", &C::ShowTextSkipContinue},
    {35, K::kFlag, "ShowTextAutoCancel", &C::ShowTextAutoCancel},
    {36, K::kFlag, "ShowMaster", &C::ShowMaster},
    {37, K::kFlag, "ShowVoice", &C::ShowVoice},
    {38, K::kFlag, "ShowBGVoice", &C::ShowBGVoice},
    {39, K::kFlag, "ShowMusic", &C::ShowMusic},
    {40, K::kFlag, "ShowMusicVoice", &C::ShowMusicVoice},
    {41, K::kFlag, "ShowMovie", &C::ShowMovie},
    {42, K::kFlag, "ShowSE", &C::ShowSE},
    {43, K::kFlag, "ShowBGSE", &C::ShowBGSE},
    {44, K::kFlag, "ShowSysSE", &C::ShowSysSE},
    {45, K::kFlag, "ShowSoundVoiceSkip", &C::ShowSoundVoiceSkip},
    {46, K::kFlag, "ShowSoundMusicVoice", &C::ShowSoundMusicVoice},
    {47, K::kFlag, "ShowSoundAutoVoice", &C::ShowSoundAutoVoice},
    {48, K::kFlag, "ShowComicPageAnime", &C::ShowComicPageAnime},
    {49, K::kFlag, "DefaultEffect", &C::DefaultEffect},
    {50, K::kFlag, "DefaultFullScreen", &C::DefaultFullScreen},
    {51, K::kFlag, "DefaultDialog", &C::DefaultDialog},
    {52, K::kFlag, "DefaultMouseHide", &C::DefaultMouseHide},
    {53, K::kFlag, "DefaultAutoSave", &C::DefaultAutoSave},
    {54, K::kFlag, "DefaultMouseMove", &C::DefaultMouseMove},
    {55, K::kFlag, "DefaultAutoSkipIcon", &C::DefaultAutoSkipIcon},
    {56, K::kFlag, "DefaultShooting", &C::DefaultShooting},
    {57, K::kFlag, "DefaultContinue", &C::DefaultContinue},
    {58, K::kPercent, "DefaultWndAlpha", &C::DefaultWndAlpha},
    {59, K::kPercent, "DefaultTextSpeed", &C::DefaultTextSpeed},
    {60, K::kPercent, "DefaultAutoSpeed", &C::DefaultAutoSpeed},
    {61, K::kFlag, "DefaultTextColor", &C::DefaultTextColor},
    {62, K::kFlag, "DefaultTextAllSkip", &C::DefaultTextAllSkip},
    {63, K::kFlag, "DefaultTextSkip", &C::DefaultTextSkip},
    {64, K::kFlag, "DefaultSkipContinue", &C::DefaultSkipContinue},
    {65, K::kFlag, "DefaultAutoCancel", &C::DefaultAutoCancel},
    {66, K::kPercent, "DefaultMasterVolume", &C::DefaultMasterVolume},
    {67, K::kFlag, "DefaultMasterMute", &C::DefaultMasterMute},
    {68, K::kPercent, "DefaultVoiceVolume", &C::DefaultVoiceVolume},
    {69, K::kFlag, "DefaultVoiceMute", &C::DefaultVoiceMute},
    {70, K::kPercent, "DefaultBGVoiceVolume", &C::DefaultBGVoiceVolume},
    {71, K::kFlag, "DefaultBGVoiceMute", &C::DefaultBGVoiceMute},
    {72, K::kPercent, "DefaultMusicVolume", &C::DefaultMusicVolume},
    {73, K::kFlag, "DefaultMusicMute", &C::DefaultMusicMute},
    {74, K::kPercent, "DefaultVoiceMusicVolume", &C::DefaultVoiceMusicVolume},
    {75, K::kPercent, "DefaultMovieVolume", &C::DefaultMovieVolume},
    {76, K::kFlag, "DefaultMovieMute", &C::DefaultMovieMute},
    {77, K::kPercent, "DefaultEffectVolume", &C::DefaultEffectVolume},
    {78, K::kFlag, "DefaultEffectMute", &C::DefaultEffectMute},
    {79, K::kPercent, "DefaultBGEffectVolume", &C::DefaultBGEffectVolume},
    {80, K::kFlag, "DefaultBGEffectMute", &C::DefaultBGEffectMute},
    {81, K::kPercent, "DefaultSystemVolume", &C::DefaultSystemVolume},
    {82, K::kFlag, "DefaultSystemMute", &C::DefaultSystemMute},
    {83, K::kFlag, "DefaultVoiceCancel", &C::DefaultVoiceCancel},
    {84, K::kFlag, "DefaultVoiceMusic", &C::DefaultVoiceMusic},
    {85, K::kFlag, "DefaultAutoVoice", &C::DefaultAutoVoice},
    {86, K::kFlag, "DefaultPageAnime", &C::DefaultPageAnime},
    {87, K::kFlag, "ModeButtonEnabled", &C::ModeButtonEnabled},
    {88, K::kText, "TitleLogoPackage", &C::TitleLogoPackage},
    {89, K::kFlag, "ExtraButtonEnabled", &C::ExtraButtonEnabled},
    {90, K::kFlag, "SeekButtonsEnabled", &C::SeekButtonsEnabled},
    {91, K::kInt, "NameTextColour", &C::NameTextColour},
    {92, K::kInt, "ReadTextColour", &C::ReadTextColour},
    {93, K::kInt, "TypeInterval", &C::TypeInterval},
    {94, K::kInt, "AutoWaitPerChar", &C::AutoWaitPerChar},
    {95, K::kInt, "AutoWaitMin", &C::AutoWaitMin},
    {96, K::kInt, "MouseHideTime", &C::MouseHideTime},
    {97, K::kText, "StartupScript", &C::StartupScript},
    {98, K::kText, "KeptText98", &C::KeptText98},
    {99, K::kText, "MusicSampleSound", &C::MusicSampleSound},
    {100, K::kText, "EffectSampleSound", &C::EffectSampleSound},
    {101, K::kText, "VoiceSampleSound", &C::VoiceSampleSound},
    {102, K::kText, "SystemSampleSound", &C::SystemSampleSound},
    {103, K::kInt, "KeptInt103", &C::KeptInt103},
}};

}  // namespace

// The span views the static table, so it stays valid after the call and nothing is copied. The
// first row takes the first value popped, which is the one on top of the script stack, so a caller
// filling a context must walk it from front to back.
std::span<const TemplateArgument> TemplateArguments() { return kArguments; }

// Numbers are 1-based: 58 gives index 57, the DefaultWndAlpha row, while 0 and 104 give null. The
// number stored in the row is not compared, so a row inserted or moved without renumbering would
// make this return the wrong argument.
const TemplateArgument* FindTemplateArgument(int32_t number) {
  // Must come before the subtraction: 0 would become -1 and turn into a huge index in the cast to
  // size_t.
  if (number < 1 || number > kTemplateArgumentCount) return nullptr;
  return &kArguments[static_cast<size_t>(number - 1)];
}

// Linear search with an exact, case-sensitive match; an unknown or empty name gives null. The
// names in the table are distinct, so the first hit is the only one.
const TemplateArgument* FindTemplateArgument(std::string_view name) {
  for (const TemplateArgument& argument : kArguments) {
    if (argument.name == name) return &argument;
  }
  return nullptr;
}

// The row's kind and the type of its member pointer have to agree. std::get picks the pointer by
// type and throws std::bad_variant_access on a mismatch, for example a kFlag row that points at an
// int32_t field. Only the field named by the row changes.
void StoreTemplateArgument(TemplateContext& context, const TemplateArgument& argument,
                           const CScriptValue& value) {
  switch (argument.kind) {
    case TemplateArgKind::kInt:
      context.*std::get<int32_t C::*>(argument.field) = value.GetIntDeref();
      return;
    // Only exactly 1 switches a flag on; 0, 2 and -1 all store false.
    case TemplateArgKind::kFlag:
      context.*std::get<bool C::*>(argument.field) = value.GetIntDeref() == 1;
      return;
    // Whole percent becomes a fraction: 50 is stored as 0.5 and 100 as 1.0. The cast comes before
    // the division because integer division would turn 50 into 0. There is no clamping, so 150 is
    // stored as 1.5 and readers of these fields can meet values outside 0 to 1.
    case TemplateArgKind::kPercent:
      context.*std::get<float C::*>(argument.field) =
          static_cast<float>(value.GetIntDeref()) / 100.0f;
      return;
    case TemplateArgKind::kText:
      context.*std::get<CStringUTF8 C::*>(argument.field) = value.GetText();
      return;
    // Keeps the script value as it is, without the conversion to a number or text that the other
    // kinds apply.
    case TemplateArgKind::kValue:
      context.*std::get<CScriptValue C::*>(argument.field) = value;
      return;
  }
}

// Takes the argument number of a settings element. Rows 19 (ShowSystemEffect) to 48
// (ShowComicPageAnime) are the Show switches, and any other number counts as not shown: 49,
// DefaultEffect, is a flag too but holds a default value. Each row in that range is a kFlag with a
// bool field, which the std::get below depends on; the two limits must follow if rows are added or
// moved.
bool IsConfigElementShown(const TemplateContext& context, int32_t number) {
  if (number < 19 || number > 48) return false;
  return context.*std::get<bool C::*>(kArguments[static_cast<size_t>(number - 1)].field);
}

// The result is borrowed and may be null, so callers have to test it.
script::ScriptHost* MessageHost(const TemplateContext& context) {
  // The host of the last call: the document in the engine (it lives until
  // the modules are released), the test's host in process.
  if (context.Host != nullptr) return context.Host;
  // The document is asked for only once an application exists; without one the result is null.
  return GetApp() != nullptr ? GetDocument() : nullptr;
}

// Reports through the script host when MessageHost finds one. Otherwise a plain box with an OK
// button shows the same message, so an error raised with neither a host nor an application still
// reaches the user.
void ShowGameModeError(const TemplateContext& context, const CStringUTF8& message) {
  if (script::ScriptHost* host = MessageHost(context)) {
    modules::ShowScriptError(*host, message);
  } else {
    ShowMessageBox(message, platform::mb::kOk);
  }
}

}  // namespace gamemode
