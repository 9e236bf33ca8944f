/*
 * Turns the channel's items into styled lines as play advances. UpdateWnd compares the index of
 * the last item shown with the index due at the play time and appends the items between them
 * through AddItemToUI; when the position moved back, it empties the view and starts from item 0.
 * The shown time and shown index describe what the view holds, so UpdateWnd and HandleCmd reset
 * both whenever they call ClearView. Ready() guards the text calls until InitializeUI has produced
 * a working view.
 */
#include "player/channels/polling/poll_container.h"

#include <exception>

#include "outside/playercontract/trace_front.h"
#include "player/channels/common/play_position.h"

namespace {
constexpr const char* kModule = "QVX2 Player";

// Gives null for an item of another class; GetItemString then returns an empty string and
// AddItemToUI appends no line.
MessageItem* AsPoll(BaseItem* item) { return dynamic_cast<MessageItem*>(item); }
}  // namespace

CQVXPlayerContainer::~CQVXPlayerContainer() { m_pView.reset(); }

IQVXUICtrl* CQVXPlayerContainer::InitializeUI(uintptr_t parent) {
  IQVXUICtrl::InitializeUI(parent);
  m_pView = std::make_unique<TndMLTEView>();
  if (parent) {
    try {
      auto* super = reinterpret_cast<platform::ui::View*>(parent);
      const PPx::CGRect frame(0, 0, super->frame().width(), super->frame().height());
      m_pView->Initialize(super, frame, true, true, 0);
      m_pView->SetFrameAdapter(std::make_unique<PPx::BindingsFrameAdapter>(true, true, true, true));
      m_pView->SetReadOnly(1);
      m_pView->SetFontMatching(1);
    } catch (...) {
      TNDERROR2(kModule, "creating the poll view failed");
    }
  }
  return this;
}

int CQVXPlayerContainer::AddItem(BaseItem* item) {
  if (!item) return 0;
  if (MessageItem* m = AsPoll(item); m && m->m_nKind == MessageItem::kQuestionnaire) {
    m->m_nHeader = 1;
    // Must run before the base adds the item, while the last entry is still the preceding one.
    // After an item at 4000 the header gets 4000; as the first item it gets 1.
    if (m->m_dwTime == kQVXNoTime) {
      const BaseItem* last = m_arrItems.GetAt(m_arrItems.GetSize() - 1);
      m->m_dwTime = last ? last->m_dwTime : 1;
    }
  }
  return IQVXUICtrl::AddItem(item);
}

int CQVXPlayerContainer::GetPlayPosition(uint32_t time) const {
  if (time == kQVXNoTime || m_dwPlayTime == kQVXNoTime || m_arrItems.IsEmpty()) return -1;
  return QVXLastItemAtOrBefore(m_arrItems.GetSize(), time, [&](int i) -> std::optional<uint32_t> {
    const BaseItem* item = m_arrItems.GetAt(i);
    return item ? std::optional<uint32_t>(item->m_dwTime) : std::nullopt;
  });
}

int CQVXPlayerContainer::UpdateWnd(int) {
  const int oldPos = m_dwShownTime == kQVXNoTime ? -1 : m_nShownIndex;
  const int newPos = GetPlayPosition(m_dwPlayTime);
  // Text is only ever appended, so going back means starting over. With index 4 shown and index 2
  // due, the view is emptied and items 0 to 2 are added. The nested call sees an old position of
  // -1, which is never above the new one, so it cannot recurse again.
  if (oldPos > newPos) {
    ClearView();
    m_dwShownTime = kQVXNoTime;
    m_nShownIndex = -1;
    return UpdateWnd(1);
  }
  if (Ready()) {
    try {
      if (oldPos < newPos) {
        // Skipped right after a rewind: ClearView saved the reader's place before emptying the
        // text, and saving again from the empty view would replace it.
        if (m_dwShownTime != kQVXNoTime) m_pView->UpdateScrollPosition();
        for (int i = oldPos + 1; i <= newPos; ++i) AddItemToUI(AsPoll(m_arrItems.GetAt(i)));
        m_pView->RestoreScrollPosition();
      }
      if (oldPos != newPos) m_pView->SetNeedsDisplay();
    } catch (const std::exception&) {
      TNDWARN2(kModule, "showing poll lines failed");
    } catch (...) {
    }
  }
  m_nShownIndex = newPos;
  m_dwShownTime = m_dwPlayTime;
  return 1;
}

int CQVXPlayerContainer::HandleCmd() {
  // Copied first, so the check below uses the command as received, whatever the base call does to
  // the member.
  const uint32_t command = m_dwCommand;
  int result = IQVXUICtrl::HandleCmd();
  if (command == QVX_PFW_CC_CMD_STOP || command == QVX_PFW_CC_CMD_CLEAR) {
    // A cleared channel must not keep showing the lines of items it dropped.
    if (command == QVX_PFW_CC_CMD_STOP) m_dwPlayTime = kQVXNoTime;
    m_dwShownTime = kQVXNoTime;
    m_nShownIndex = -1;
    ClearView();
  }
  return result;
}

void CQVXPlayerContainer::ClearView() {
  if (!Ready()) return;
  try {
    if (!m_pView->GetText().IsEmpty()) {
      m_pView->UpdateScrollPosition();
      m_pView->ClearAll();
    }
    m_pView->SetNeedsDisplay();
  } catch (...) {
    TNDWARN2(kModule, "clearing the poll view failed");
  }
}

unsigned char CQVXPlayerContainer::GetItemFontStyle(MessageItem* item) const {
  if (!item) return kPlain;
  // The highlight flag wins over the kind, here and in GetItemColor.
  if (item->m_nHeader) return kBold;
  return item->m_nKind == MessageItem::kQuestionnaire ? kBold : kPlain;
}

void CQVXPlayerContainer::GetItemColor(MessageItem* item, PPx::RGBColor& out) const {
  if (!item) out = kBodyColor;
  else if (item->m_nHeader) out = kHeaderColor;
  else if (item->m_nKind == MessageItem::kQuestionnaire || item->m_nKind == MessageItem::kQuestion) out = kHeaderColor;
  else out = kBodyColor;
}

TNDString CQVXPlayerContainer::GetItemString(MessageItem* item) const {
  if (!item) return TNDString(std::string_view(""));
  TNDString text = item->m_text.GetString();
  // A flagged item shows its text alone, even when it has a second line.
  if (item->m_nHeader) return text;
  switch (item->m_nKind) {
    case MessageItem::kAnswer:
    case MessageItem::kNoAnswer:
      // "a.Yes" with "1 of 3 (33%)" becomes two lines, the second indented by five tabs.
      return text + "\n\t\t\t\t\t" + item->m_strSecondLine;
    case MessageItem::kQuestion:
      return text + "\n" + item->m_strSecondLine;
    default:
      return text;
  }
}

void CQVXPlayerContainer::Append(const TNDString& text, unsigned char style, const PPx::RGBColor& colour) {
  const PPx::CFString s = PPx::CFString::FromBytes(text.View());
  unsigned char st = style;
  PPx::RGBColor c = colour;
  m_pView->AppendString(&s, nullptr, &st, &c);
}

void CQVXPlayerContainer::AddItemToUI(MessageItem* item) {
  if (!Ready()) return;
  m_pView->SetReadOnly(0);
  // A blank line separates polls; the first item in the list gets none.
  if (item && item->m_nKind == MessageItem::kQuestionnaire && m_arrItems.GetAt(0) != item)
    Append(TNDString("\n"), kPlain, kBodyColor);
  // A poll starts with when it started.
  if (item && item->m_nKind == MessageItem::kQuestionnaire) m_pView->MarkItemStart();
  PPx::RGBColor colour;
  GetItemColor(item, colour);
  const unsigned char style = GetItemFontStyle(item);
  const TNDString line = GetItemString(item);
  if (line.IsEmpty()) {
    m_pView->SetReadOnly(1);
    return;
  }
  Append(line, style, colour);
  Append(TNDString("\n"), kPlain, kBodyColor);
  m_pView->SetReadOnly(1);
}
