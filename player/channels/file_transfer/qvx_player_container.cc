#include "player/channels/file_transfer/qvx_player_container.h"

#include <string>

#include "outside/kqppx/view.h"

IQVXUICtrl* CQVXPlayerContainer::InitializeUI(uintptr_t parent) {
  if (m_pView) return this;
  IQVXUICtrl::InitializeUI(parent);
  m_pView = std::make_unique<CFTPlayerTextControl>();
  // The host's view for the channel: a view of the tree (a PPx::View is one).
  auto* super = reinterpret_cast<platform::ui::View*>(parent);
  if (super) {
    const PPx::CGRect local(0, 0, super->frame().width(), super->frame().height());
    m_pView->Initialize(super, local, true, true, 0x20);
  }
  m_pView->SetFrameAdapter(std::make_unique<PPx::BindingsFrameAdapter>(true, true, true, true));
  if (m_pView->GetState()) m_pView->SetFontMatching(1);
  return this;
}

void CQVXPlayerContainer::RestoreScroll() {
  m_pView->SetScrollBarPos(0);
  m_pView->RestoreScrollPosition();
}

void CQVXPlayerContainer::AddItemToUI(MessageItem* item) {
  if (!item || !m_pView || !m_pView->GetState()) return;
  PPx::RGBColor colour = item->m_nBody ? m_clrBody : m_clrHeader;
  unsigned char style = item->m_nBody ? 0 : 1;
  std::string text = item->m_text.GetString().Str() + "\r";
  // UTF-8 when valid, else Mac Roman: every byte string converts.
  const PPx::CFString s = PPx::CFString::FromBytes(text);
  // An offer starts with its time and sender.
  if (!item->m_nBody) m_pView->MarkItemStart();
  m_pView->AppendString(&s, nullptr, &colour, &style);
}
