#include "player/channels/chat/chat_container.h"

#include <algorithm>

#include "outside/kqppx/cf_string.h"
#include "outside/kqppx/os_error.h"
#include "platform/ui/view.h"
#include "player/channels/common/play_position.h"

namespace {

constexpr unsigned char kPlain = 0, kBold = 1, kUnderline = 4;

// Appends one run; bytes are taken as UTF-8, or as Mac Roman when they are
// not valid UTF-8.
void AppendRun(tndURLView& view, const TNDString& bytes, unsigned char style, PPx::RGBColor colour) {
  const PPx::CFString s = PPx::CFString::FromBytes(bytes.View());
  view.AppendString(&s, nullptr, &style, &colour);
}

}  // namespace

CQVXPlayerContainer::CQVXPlayerContainer() = default;

CQVXPlayerContainer::~CQVXPlayerContainer() {
  // The view leaves the host's tree before the items go.
  m_pView.reset();
}

IQVXUICtrl* CQVXPlayerContainer::InitializeUI(uintptr_t parent) {
  if (m_pView) return this;
  IQVXUICtrl::InitializeUI(parent);
  auto* super = reinterpret_cast<platform::ui::View*>(parent);
  // A text view outside any tree has no text engine to draw with: without
  // a parent the control works without a view.
  if (!super) return this;
  m_pView = std::make_unique<tndURLView>();
  const platform::gfx::Rect& b = super->bounds();
  m_pView->Initialize(super, PPx::CGRect(0, 0, b.width(), b.height()), true, true, 0);
  m_pView->SetFrameAdapter(std::make_unique<PPx::BindingsFrameAdapter>(true, true, true, true));
  m_pView->SetReadOnly(1);
  m_pView->SetFontMatching(1);
  return this;
}

MessageItem* CQVXPlayerContainer::GetMessageItem(int index) const {
  return dynamic_cast<MessageItem*>(m_arrItems.GetAt(index));
}

int CQVXPlayerContainer::GetPlayPosition(unsigned long time) {
  if (m_dwPlayTime == kQVXNoTime || time == kQVXNoTime || m_arrItems.IsEmpty()) return -1;
  return QVXLastItemAtOrBefore(m_arrItems.GetSize(), time, [&](int i) -> std::optional<uint32_t> {
    const BaseItem* item = m_arrItems.GetAt(i);
    return item ? std::optional<uint32_t>(item->m_dwTime) : std::nullopt;
  });
}

int CQVXPlayerContainer::UpdateWnd(int) {
  // What is drawn is counted by item, not by time: items are parsed on the
  // manager's timer after their records arrive, often when the play time
  // has already passed theirs, and must still be drawn then.
  int last = m_nShownIndex;
  int now = GetPlayPosition(m_dwPlayTime);
  if (last > now) {
    if (m_pView) m_pView->ClearAll();
    m_dwShownTime = kQVXNoTime;
    m_nShownIndex = -1;
    return UpdateWnd(0);
  }
  for (int i = last + 1; i <= now; ++i) AddItem(GetMessageItem(i));
  m_nShownIndex = std::max(last, now);
  m_dwShownTime = m_dwPlayTime;
  return 1;
}

int CQVXPlayerContainer::AddItem(MessageItem* item) {
  if (item) AddItemToUI(item);
  return 1;
}

void CQVXPlayerContainer::GetItemColor(MessageItem* item, PPx::RGBColor& out) const {
  if (!item) return;
  out = item->m_nHeader ? m_headerColor : m_bodyColor;
}

int CQVXPlayerContainer::GetItemFontStyle(MessageItem* item) const {
  return item && item->m_nHeader ? kBold : kPlain;
}

void CQVXPlayerContainer::AddItemToUI(MessageItem* item) {
  if (!item || !m_pView) return;
  TNDString text = item->m_text.GetString();
  if (text.IsEmpty()) return;
  PPx::RGBColor colour;
  GetItemColor(item, colour);
  auto style = static_cast<unsigned char>(GetItemFontStyle(item));
  tndURLView& view = *m_pView;
  // A message starts with its sender line.
  if (item->m_nHeader) view.MarkItemStart();
  try {
    size_t pos = 0;
    for (int i = 0; i < item->arrLinks.GetSize(); ++i) {
      const CHyperLink* link = item->GetLinkItem(i);
      // Links come in text order inside the text; one that does not is
      // passed over rather than cut out of the wrong bytes.
      if (!link || link->start < 0 || link->end < link->start ||
          static_cast<size_t>(link->start) < pos || static_cast<size_t>(link->end) >= text.GetLength())
        continue;
      size_t start = static_cast<size_t>(link->start);
      view.SetReadOnly(0);
      AppendRun(view, text.Mid(pos, start - pos), kPlain, colour);
      AppendRun(view, link->shown, kUnderline, kLinkColor);
      view.SetReadOnly(1);
      pos = static_cast<size_t>(link->end) + 1;
    }
    TNDString rest = text.Mid(pos);
    rest.Replace("\r\n", " \n", 1);
    if (rest.IsEmpty() || rest.GetAt(rest.GetLength() - 1) != '\n') rest += " \n";
    view.SetReadOnly(0);
    AppendRun(view, rest, style, colour);
    view.SetReadOnly(1);
  } catch (const PPx::OSError&) {
    // A failed text-engine call leaves the paragraph short; the view stays usable.
    view.SetReadOnly(1);
  }
}

int CQVXPlayerContainer::HandleCmd() {
  if (m_dwCommand == QVX_PFW_CC_CMD_CLEAR) {
    // The items go, so their paragraphs must go too, or a rebuild after
    // the clear would stack on the old text.
    if (m_pView) m_pView->ClearAll();
    m_dwShownTime = kQVXNoTime;
    m_nShownIndex = -1;
  }
  int result = IQVXUICtrl::HandleCmd();
  if (m_dwCommand == QVX_PFW_CC_CMD_STOP && m_pView) {
    m_dwPlayTime = 0;
    m_dwShownTime = 0;
    m_pView->ClearAll();
    // Items at time 0 count as shown, as the shown time says.
    m_nShownIndex = GetPlayPosition(0);
  }
  return result;
}
