/*
 * Holds the parts of the message window that do not depend on its screen class: the progression
 * policy, the reading of script arguments, the slide animation, the element lookup and the writing
 * of text. Formatted text gathers in the progression's page through PlaceMessageText, while
 * MessageWindowText writes to the text and name areas held in m_e. The pop functions consume the
 * script stack, so their order must match the order in which the script pushes.
 */
#include "gamemode/play/message_window.h"

#include "core/app/backlog_list.h"
#include "modules/func_style.h"
#include "render/sprite.h"
#include "render/sprite_anime.h"
#include "script/modules/format_script_text.h"
#include "script/script_vm.h"
#include "ui/style_package.h"
#include "ui/text_area.h"

namespace gamemode {

// One flag selects between two modes. With adv true, text is typed out, a click cancels auto and
// no voice queue is used; with adv false, these three are reversed and advancing also closes the
// child menu.
ProgressionPolicy MessageWindowPolicy(bool adv) {
  ProgressionPolicy policy;
  policy.sync_after_config = true;
  policy.empty_release_stops_skip = ProgressionPolicy::EmptyReleaseStopsSkip::kIfAllowed;
  policy.music_lowered_under_voice = true;
  policy.typewriter = adv;
  policy.voice_queue = !adv;
  policy.cancel_asks_under_no_record = true;
  policy.wheel_up = ProgressionPolicy::WheelUp::kBacklogOrShow;
  // Turning auto off by a click is an "adv" habit; the comic page keeps auto.
  policy.interruption_cancels_auto = adv;
  policy.advance_closes_child_menu = !adv;
  policy.read_colour = ProgressionPolicy::ReadColour::kReadOnly;
  return policy;
}

// Without fresh_page the text joins what the page already holds: "A" followed by "B" gives "AB".
// The returned reference is the progression's own page, so copy it if it must outlive the next
// change.
const CStringUTF8& PlaceMessageText(MessageProgression& progression, const CStringUTF8& raw,
                                    bool fresh_page) {
  if (fresh_page) progression.ClearPage();
  progression.AppendPage(FormatScriptText(0, raw));
  return progression.PageText();
}

CStringUTF8 SpeakerName(CBacklogList& history) {
  const CBacklogEntry* newest = history.GetNewest();
  return newest != nullptr ? newest->value.GetText() : CStringUTF8();
}

MesWndCall PopMesWndCall(CScriptVM& vm) {
  MesWndCall call;
  // The sub-command comes off first and decides how many values follow. For 3 the script pushes
  // cell height, cell width, font size and then 3. A number without a case, such as 4, takes
  // nothing more.
  call.sub = vm.PopInt();
  switch (call.sub) {
    case 1:
      call.show = vm.PopInt();
      break;
    case 2:
      call.colour = vm.PopInt();
      break;
    case 3:
      call.font_size = vm.PopInt();
      call.cell_width = vm.PopInt();
      call.cell_height = vm.PopInt();
      break;
    case 5:
      call.count = vm.PopInt();
      break;
    default:
      break;
  }
  return call;
}

MessageArguments PopMessageArguments(CScriptVM& vm) {
  MessageArguments args;
  args.text = vm.PopText();
  // Continuation and message number are both plain integers, so swapping these two pops would
  // compile and silently exchange their values.
  args.continuation = vm.PopInt();
  args.message_number = vm.PopInt();
  return args;
}

bool QueueWindowSlide(render::ISpriteLayer& window, render::ISpriteAnime* sync, bool show,
                      uint32_t fade_ms) {
  using Step = render::SpriteAnimeStep;
  // Already in the wanted state: nothing is queued, and false tells the caller that no change was
  // started.
  if (show == window.IsVisible()) return false;
  if (!show && sync == nullptr) {
    window.SetVisible(0);
    return true;
  }
  if (show) {
    window.AddAnime(Step::Make(Step::kVisible, 0, 0, Step::Visible{1}));
    window.AddAnime(
        Step::Make(Step::kMove, 0, fade_ms, Step::Move{0, kWindowHiddenY, 0, kWindowShownY}));
  } else {
    // Hiding takes effect only when the move is over, so the slide out stays visible. With fade_ms
    // 200, the move runs from 0 to 200 and the window disappears at 200. Showing does the reverse
    // and makes the window visible at 0.
    window.AddAnime(Step::Make(Step::kVisible, fade_ms, fade_ms, Step::Visible{0}));
    window.AddAnime(
        Step::Make(Step::kMove, 0, fade_ms, Step::Move{0, kWindowShownY, 0, kWindowHiddenY}));
  }
  if (sync != nullptr) sync->AddSprite(&window);
  return true;
}

// The first element that cannot be found ends the lookup with a thrown CStringUTF8, so a caller
// receives either all four pointers or none.
MessageWindowElements FindMessageWindowElements(const ElementLookup& find) {
  auto missing = [](const char* path) {
    CStringUTF8 line;
    line.Format(CFuncStyle::kNoObject, kMesWndPackage, path);
    return CStringUTF8(std::string(kMesWndCreateFailed) + "\n" + line.str());
  };
  auto need = [&](const char* path) {
    CStyleObject* object = find(CStringUTF8(path));
    if (object == nullptr) throw missing(path);
    return object;
  };
  auto need_text = [&](const char* path) {
    auto* area = dynamic_cast<CTextAreaStyleObject*>(need(path));
    // An element of the wrong type is reported exactly like a missing one.
    if (area == nullptr) throw missing(path);
    return area;
  };
  MessageWindowElements e;
  e.window = need("wnd");
  e.base = need("wnd:base");
  e.text = need_text("wnd:text");
  e.name = need_text("wnd:name");
  return e;
}

MessageWindowElements FindMessageWindowElements(const CStylePackage& package) {
  return FindMessageWindowElements(
      [&](const CStringUTF8& path) { return CFuncStyle::FindStyleItem(path, package); });
}

void MessageWindowText::ApplyOpacity(int32_t wnd_alpha_percent) {
  m_e.base->SetAlpha(WindowOpacity(wnd_alpha_percent));
}

void MessageWindowText::SetTextColour(uint32_t colour, const CStringUTF8& page) {
  // The colour is used as given; SetName, by contrast, fills in the top byte itself.
  m_e.text->SetFrontColor(colour);
  m_e.text->SetPreviousLength(0);
  m_e.text->SetText(page);
}

void MessageWindowText::ShowText(const CStringUTF8& text, bool append) {
  if (append) {
    // When appending, pass only the new part, since the text already shown stays in place.
    m_e.text->AppendSecondText(text);
  } else {
    m_e.text->SetSecondText(text);
  }
}

void MessageWindowText::PlaceText(const CStringUTF8& raw, bool fresh_page) {
  m_e.text->SetPreviousLength(0);
  if (fresh_page) {
    // This blanks the name as well, so on a fresh page SetName has to come after PlaceText.
    ClearTexts();
    m_e.text->SetText(raw);
  } else {
    m_e.text->AddText(raw);
  }
}

void MessageWindowText::SetName(const CStringUTF8& name, uint32_t colour) {
  // Forces the top byte to full: 0x00102030 becomes 0xFF102030.
  m_e.name->SetFrontColor(colour | 0xFF000000u);
  m_e.name->SetPreviousLength(0);
  if (name.GetByteLength() > 0) {
    m_e.name->SetText(name);
    m_e.name->SetSecondText(name);
  } else {
    // Only the second text is blanked; the main text keeps the previous name.
    m_e.name->SetSecondText(CStringUTF8());
  }
}

void MessageWindowText::ClearTexts() {
  m_e.text->SetSecondText(CStringUTF8());
  m_e.name->SetSecondText(CStringUTF8());
}

}  // namespace gamemode
