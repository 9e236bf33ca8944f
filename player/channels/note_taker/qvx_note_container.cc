#include "player/channels/note_taker/qvx_note_container.h"

#include <string>

#include "outside/kqppx/view.h"
#include "player/channels/common/play_position.h"

CQVXPlayerContainer::~CQVXPlayerContainer() { m_pView.reset(); }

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

int CQVXPlayerContainer::GetPlayPosition(uint32_t time) {
  if (m_dwPlayTime == kQVXNoTime || time == kQVXNoTime || m_arrItems.IsEmpty()) return -1;
  return QVXLastItemAtOrBefore(m_arrItems.GetSize(), time, [&](int i) -> std::optional<uint32_t> {
    const BaseItem* item = m_arrItems.GetAt(i);
    return item ? std::optional<uint32_t>(item->m_dwTime) : std::nullopt;
  });
}

int CQVXPlayerContainer::UpdateWnd(int) {
  // Items come from the parse timer, after the host delivered their
  // records, so an item may arrive when the play time has passed it: what
  // is shown is counted by index, not by time.
  int now = GetPlayPosition(m_dwPlayTime);
  if (now < m_nLastShown) {
    if (m_pView && m_pView->GetState()) m_pView->ClearAll();
    m_dwShownTime = 0;
    m_nLastShown = -1;
    return UpdateWnd(1);
  }
  if (m_nLastShown < now) {
    bool haveView = m_pView && m_pView->GetState();
    if (haveView && m_dwShownTime != 0) m_pView->UpdateScrollPosition();
    for (int i = m_nLastShown + 1; i <= now; ++i) {
      MessageItem* item = GetMessageItem(i);
      // Time 0 is where nothing has been shown yet: such items never are.
      if (item && item->m_dwTime != 0) AddItem(item);
    }
    m_nLastShown = now;
    if (haveView) {
      m_pView->RestoreScrollPosition();
    }
  }
  m_dwShownTime = m_dwPlayTime;
  return 1;
}

int CQVXPlayerContainer::HandleCmd() {
  IQVXUICtrl::HandleCmd();
  if (m_dwCommand == QVX_PFW_CC_CMD_CLEAR) {
    // The items are gone; so is what the view showed of them.
    m_nLastShown = -1;
    m_dwShownTime = 0;
    if (m_pView && m_pView->GetState()) m_pView->ClearAll();
  }
  if (m_dwCommand == QVX_PFW_CC_CMD_STOP && m_pView) {
    m_dwPlayTime = 0;
    m_dwShownTime = 0;
    m_nLastShown = -1;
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
