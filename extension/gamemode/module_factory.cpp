/*
 * Maps module cells to class names, keeps the handlers of the start steps and provides one
 * process-wide factory. Handlers sit in an array indexed directly by step number, so both
 * accessors check the range before indexing. A lookup gives null for a step out of range as well
 * as for one without a handler, so a caller needs a single test.
 */
#include "extension/gamemode/module_factory.h"

namespace gamemode {

std::string_view GameModeCellName(GameModeCell cell) {
  switch (cell) {
    case GameModeCell::kUIHitret: return "CExUIHitret";
    case GameModeCell::kConfig: return "CExConfig";
    case GameModeCell::kDialog: return "CExDialog";
    case GameModeCell::kMesWnd: return "CExMesWnd";
    case GameModeCell::kFukidashi: return "CExFukidashi";
    case GameModeCell::kSelect: return "CExSelect";
    case GameModeCell::kSysMenu: return "CExSysMenu";
    case GameModeCell::kBackLog: return "CExBackLog";
    case GameModeCell::kSysInfo: return "CExSysInfo";
    case GameModeCell::kSaveLoad: return "CExSaveLoad";
    case GameModeCell::kTitle: return "CExTitle";
    case GameModeCell::kSeekFunc: return "CExSeekFunc";
    case GameModeCell::kComicFunc: return "CExComicFunc";
    case GameModeCell::kFadeManager: return "CFadeManager";
    case GameModeCell::kImageManager: return "CImageManager";
    case GameModeCell::kCharManager: return "CCharManager";
    case GameModeCell::kAudioManager: return "CAdvComicAudioManager";
    case GameModeCell::kAudioWait: return "CAudioWait";
    case GameModeCell::kEffectManager: return "CEffectManager";
    case GameModeCell::kSystemContainer: return "CSystemContainer";
    case GameModeCell::kSeekManager: return "CSeekManager";
    case GameModeCell::kMessageContainer: return "CMessageContainer";
    case GameModeCell::kMouseHideTask: return "CMouseHideTask";
    case GameModeCell::kMusicVoiceTask: return "CMusicVoiceTask";
    case GameModeCell::kExtra: return "CExExtra";
    case GameModeCell::kCgMode: return "CExCgMode";
    case GameModeCell::kMusicMode: return "CExMusicMode";
    case GameModeCell::kSceneMode: return "CExSceneMode";
    // Listed so that the switch names every enumerator without a default; kCount and values
    // outside the enum end at the empty name below.
    case GameModeCell::kCount: break;
  }
  return {};
}

void GameModeFactory::SetStartStep(int32_t step, StartStep handler) {
  // The array has 10 slots, so steps 0 to 9 are stored and a step of -1 or 10 is dropped silently.
  if (step >= 0 && step < static_cast<int32_t>(m_start_steps.size())) {
    m_start_steps[static_cast<size_t>(step)] = std::move(handler);
  }
}

const GameModeFactory::StartStep* GameModeFactory::GetStartStep(int32_t step) const {
  if (step < 0 || step >= static_cast<int32_t>(m_start_steps.size())) return nullptr;
  const StartStep& handler = m_start_steps[static_cast<size_t>(step)];
  // The pointer refers to the factory's own slot, so setting the same step again or calling Clear
  // changes what it points to.
  return handler ? &handler : nullptr;
}

GameModeFactory& GlobalGameModeFactory() {
  static GameModeFactory factory;
  return factory;
}

}  // namespace gamemode
