/*
 * Serves scripts the document's choice list: clearing it, counting it, and reading one entry's
 * caption or value. Both reads go through one bounds check, and a failed read still pushes a
 * result, so the caller's stack stays balanced.
 */
#include "script/modules/func_select.h"

#include <vector>

namespace {
constexpr const char* kOutOfRange = "invalid vector subscript";
constexpr const char* kCaptionGone = "選択肢の表示コードがありません";
}  // namespace

const script::ChoiceEntry* CFuncSelect::FindChoice(int32_t index) {
  std::vector<script::ChoiceEntry>& choices = m_document.GetChoiceList();
  if (static_cast<uint32_t>(index) >= choices.size()) {
    m_vm.ShowScriptError(CStringUTF8(kOutOfRange));
    return nullptr;
  }
  // Points into the document's vector, so it holds only until the list changes; copy what is
  // needed before running script code.
  return &choices[static_cast<uint32_t>(index)];
}

void CFuncSelect::Execute(CScript& /*script*/) {
  const int32_t sub = PopInt();
  switch (sub) {
    case 0:
      m_document.GetChoiceList().clear();
      return;
    case 1:
      PushResult(static_cast<int32_t>(m_document.GetChoiceList().size()));
      return;
    case 2: {
      const script::ChoiceEntry* found = FindChoice(PopInt());
      if (found == nullptr) {
        PushResult(CStringUTF8());
        return;
      }
      // A copy: the caption code may change the choice list while it runs.
      const script::CodeAddress caption = found->caption;
      if (!caption.valid()) {
        m_vm.ShowScriptError(CStringUTF8(kCaptionGone));
        PushResult(CStringUTF8());
        return;
      }
      m_document.RunCodeNested(caption);
      CStringUTF8& buffer = m_document.GetTextBuffer();
      // The text is pushed before the clear, which would otherwise empty the result too.
      PushResult(CScriptValue(buffer.str()));
      buffer.Clear();
      return;
    }
    case 3: {
      const script::ChoiceEntry* found = FindChoice(PopInt());
      PushResult(found ? found->value : 0);
      return;
    }
    default:
      return;
  }
}
