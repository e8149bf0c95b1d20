#include "audio/movie/func_movie.h"

#include "audio/movie/media_stream.h"
#include "core/app/input_devices.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "modules/module_args.h"
#include "render/sprite.h"

namespace audio {
namespace {

constexpr const char kNoMediaLayer[] = "メディアレイヤーが設定されていません。";
// The running state is waited for this often, this many times (5 s).
constexpr uint32_t kStatePollMs = 50;
constexpr int kStatePolls = 100;

}  // namespace

CMediaStream* GetMediaStream() {
  CVUMAWinDoc* doc = GetDocument();
  return doc ? dynamic_cast<CMediaStream*>(doc->GetMediaStream()) : nullptr;
}

void CFuncMovie::Execute(CScript&) {
  const int32_t function = PopInt();
  CMediaStream* stream = GetMediaStream();
  switch (function) {
    case 0:
      if (stream) {
        Open();
      } else {
        PopArguments(2);
      }
      break;
    case 1:
      if (stream) Run(*stream);
      break;
    case 2:
      if (stream) stream->Stop();
      break;
    case 3:
      PushResult(stream ? static_cast<int32_t>(stream->GetStateWord()) : 0);
      break;
    case 4: {
      const int32_t volume = PopInt();
      if (stream) stream->SetVolume(volume);
      break;
    }
    case 5:
      m_document.PushRunObject(new CMovieWait());
      break;
    case 6: {
      CScriptValue value = PopValue();
      render::ISpriteLayer* sprite = modules::SpriteOf(value);
      if (sprite == nullptr) {
        modules::ShowScriptError(m_document, CStringUTF8(modules::kNeedSprite));
        break;
      }
      if (stream) stream->SetMediaLayer(sprite, sprite->GetLiveness());
      break;
    }
    default:
      break;
  }
}

void CFuncMovie::Open() {
  CMediaStream& stream = *GetMediaStream();
  const CStringUTF8 name = PopText();
  const bool loop = PopInt() != 0;
  stream.Stop();
  stream.SetName(name);
  stream.SetLoop(loop);
  if (!stream.HasMediaLayer()) {
    // The application's box, without a script trace.
    m_document.ShowMessageBox(CStringUTF8(kNoMediaLayer), 0);
    return;
  }
  stream.Open();
}

void CFuncMovie::Run(CMediaStream& stream) {
  if (!stream.HasGraph()) return;
  stream.SetVolume(stream.GetVolume());
  if (!stream.RunGraph()) return;
  for (int i = 0; i < kStatePolls; ++i) {
    if (stream.GetGraphState(kStatePollMs) == platform::ffmpeg::MovieState::kRunning) {
      stream.GetStateWord() |= CMediaStream::kStatePlaying;
      return;
    }
  }
}

bool CMovieWait::Start() {
  m_running = true;
  m_pressed = 0;
  return true;
}

bool CMovieWait::Finish(int32_t result) {
  if (CVUMAWinDoc* doc = GetDocument(); doc && doc->GetVM()) doc->GetVM()->PushInt(result);
  if (CMediaStream* stream = GetMediaStream()) stream->Stop();
  m_running = false;
  return false;
}

bool CMovieWait::Update() {
  CMediaStream* stream = GetMediaStream();
  if (stream == nullptr || stream->GetStateWord() == 0) return Finish(0);
  CVUMAWinDoc* doc = GetDocument();
  CVariableTable* variables = doc ? doc->GetVariableTable() : nullptr;
  CInputDevices* input = GetInputDevices();
  if (variables == nullptr || input == nullptr || (variables->flag_word & kSkipAllowed) == 0) {
    return true;
  }
  if (m_pressed == 0) {
    int32_t code = 0;
    if (!input->GetCompositionFlag()) {
      if (input->IsButtonDown(0x01, false)) {
        code = 0x01;
      } else if (input->IsButtonDown(0x1C, false)) {
        code = 0x1C;
      }
    }
    if (code == 0) {
      if (input->IsButtonDown(CInputDevices::kLeftButton, false)) {
        code = CInputDevices::kLeftButton;
      } else if (input->IsButtonDown(CInputDevices::kRightButton, false)) {
        code = CInputDevices::kRightButton;
      }
    }
    if (code != 0) {
      m_skip_code = code;
      m_pressed = 1;
    }
    return true;
  }
  if (!input->IsButtonDown(static_cast<uint32_t>(m_skip_code), false)) return Finish(1);
  return true;
}

}  // namespace audio
