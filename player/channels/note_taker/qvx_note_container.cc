/*
 * Creates the notes view inside the host's view and appends items to it as styled paragraphs.
 * InitializeUI has to run first, since AddItemToUI drops items while there is no view or the view
 * has no state. The view is read-only except during an append.
 */
#include "player/channels/note_taker/qvx_note_container.h"

#include <string>

#include "outside/kqppx/view.h"

IQVXUICtrl* CQVXPlayerContainer::InitializeUI(uintptr_t parent) {
  if (m_pView) return this;
  IQVXUICtrl::InitializeUI(parent);
  m_pView = std::make_unique<CQVXNotesView>();
  // The host's view for the channel: a view of the tree (a PPx::View is one).
  auto* super = reinterpret_cast<platform::ui::View*>(parent);
  if (super) {
    const PPx::CGRect local(0, 0, super->frame().width(), super->frame().height());
    m_pView->Initialize(super, local, true, true, 0);
  }
  m_pView->SetFrameAdapter(std::make_unique<PPx::BindingsFrameAdapter>(true, true, true, true));
  m_pView->SetReadOnly(1);
  if (m_pView->GetState()) m_pView->SetFontMatching(1);
  return this;
}

// Works in place because out never passes in: "a\r\nb" becomes "a\rb".
void CQVXPlayerContainer::ConvertToMacText(char* text) {
  if (!text) return;
  char* out = text;
  for (char* in = text; *in; ++in) {
    if (*in != '\n') *out++ = *in;
  }
  *out = '\0';
}

void CQVXPlayerContainer::AddItemToUI(MessageItem* item) {
  if (!item || !m_pView || !m_pView->GetState()) return;
  // Event items carry only m_nHeader, so either flag gives the header look.
  bool header = item->m_nHeader || item->m_nNoteHeader;
  PPx::RGBColor colour = header ? m_clrHeader : m_clrBody;
  unsigned char style = header ? 1 : 0;
  std::string text = item->m_text.GetString().Str();
  // Paragraphs end in "\r" here: "one\r\ntwo" is appended as "one\rtwo\r".
  std::erase(text, '\n');
  text += '\r';
  const PPx::CFString s = PPx::CFString::FromBytes(text);
  // An addition to the note starts with who added it and when.
  if (header) m_pView->MarkItemStart();
  m_pView->SetReadOnly(0);
  m_pView->AppendString(&s, nullptr, &style, &colour);
  m_pView->SetReadOnly(1);
}
