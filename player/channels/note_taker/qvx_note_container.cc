#include "player/channels/note_taker/qvx_note_container.h"

#include <string>

#include "outside/kqppx/view.h"

CQVXPlayerContainer::~CQVXPlayerContainer() { m_pView.reset(); }

IQVXUICtrl* CQVXPlayerContainer::InitializeUI(uintptr_t parent) {
  if (m_pView) return this;
  IQVXUICtrl::InitializeUI(parent);
  m_pView = std::make_unique<CQVXNotesView>();
  auto* super = reinterpret_cast<PPx::View*>(parent);
  if (super) m_pView->Initialize(super, super->GetLocalFrame(), true, true, 0);
  m_pView->SetFrameAdapter(std::make_unique<PPx::BindingsFrameAdapter>(true, true, true, true));
  m_pView->SetReadOnly(1);
  if (m_pView->GetState()) m_pView->SetFontMatching(1);
  return this;
}

int CQVXPlayerContainer::GetPlayPosition(uint32_t time) {
  if (m_dwPlayTime == kQVXNoTime || time == kQVXNoTime || m_arrItems.IsEmpty()) return -1;
  for (int i = 0; i < m_arrItems.GetSize(); ++i) {
    BaseItem* item = m_arrItems.GetAt(i);
    if (item && item->m_dwTime > time) return i - 1;
  }
  return m_arrItems.GetSize() - 1;
}

int CQVXPlayerContainer::UpdateWnd(int) {
  int last = GetPlayPosition(m_dwShownTime);
  int now = GetPlayPosition(m_dwPlayTime);
  if (now < last) {
    if (m_pView && m_pView->GetState()) m_pView->ClearAll();
    m_dwShownTime = 0;
    return UpdateWnd(1);
  }
  if (last < now) {
    bool haveView = m_pView && m_pView->GetState();
    if (haveView && m_dwShownTime != 0) m_pView->UpdateScrollPosition();
    for (int i = last + 1; i <= now; ++i) AddItem(GetMessageItem(i));
    if (haveView) m_pView->RestoreScrollPosition();
  }
  m_dwShownTime = m_dwPlayTime;
  return 1;
}

int CQVXPlayerContainer::HandleCmd() {
  IQVXUICtrl::HandleCmd();
  if (m_dwCommand == QVX_PFW_CC_CMD_STOP && m_pView) {
    m_dwPlayTime = 0;
    m_dwShownTime = 0;
    if (m_pView->GetState()) m_pView->ClearAll();
  }
  return 1;
}

int CQVXPlayerContainer::AddItem(MessageItem* item) {
  if (item) AddItemToUI(item);
  return 1;
}

MessageItem* CQVXPlayerContainer::GetMessageItem(int index) {
  if (index < 0 || index >= m_arrItems.GetSize()) return nullptr;
  return static_cast<MessageItem*>(m_arrItems.GetAt(index));
}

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
  bool header = item->m_nHeader || item->m_nNoteHeader;
  PPx::RGBColor colour = header ? m_clrHeader : m_clrBody;
  unsigned char style = header ? 1 : 0;
  std::string text = item->m_text.GetString().Str();
  std::erase(text, '\n');
  text += '\r';
  const PPx::CFString s = PPx::CFString::FromBytes(text);
  m_pView->SetReadOnly(0);
  m_pView->AppendString(&s, nullptr, &style, &colour);
  m_pView->SetReadOnly(1);
}
