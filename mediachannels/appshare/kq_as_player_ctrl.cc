#include "mediachannels/appshare/kq_as_player_ctrl.h"

#include "appshare/playback/as_qd_helpers.h"
#include "mediachannels/appshare/share_playback_loader.h"

CKqAsPlayerCtrl::~CKqAsPlayerCtrl() {
  if (m_pView) m_pView->RemoveFromSuperview().release();  // the view stays ours
  m_pView.reset();
}

int CKqAsPlayerCtrl::AsSetViewHIView(platform::ui::View* parent) {
  if (m_pView) {
    m_pView->RemoveFromSuperview().release();
    m_pView.reset();
  }
  if (parent == nullptr) return -1;
  const platform::gfx::Rect b = parent->bounds();
  m_pView = std::make_unique<CAsAttendeView>();
  // Hidden until something is shared: the window gives it no place till then.
  return m_pView->Initialize(parent, platform::gfx::Rect(b.x(), b.y(), b.width(), b.height()), false, true);
}

int CKqAsPlayerCtrl::HandleAsPDU(const uint8_t* data, uint32_t length, const uint8_t* extra, uint32_t extraLength,
                                 int) {
  uint8_t changed = 0;
  SharePlaybackHandleData(data, length, extra, extraLength, &changed);
  if (m_pView == nullptr) return 0;
  // Shown once a record is played onto a screen: records replayed after a
  // jump change nothing on view, but they rebuild the screen.
  int width = 0, height = 0;
  if (m_pView->IsHidden() &&
      (changed != 0 || (SharePlaybackGetOffScreenData(&width, &height) != nullptr && width > 0 && height > 0))) {
    m_pView->SetHidden(false);
    m_pView->SetNeedsDisplay();
  }
  if (changed != 0) m_pView->OnOffScreenUpdated();
  return 0;
}

void CKqAsPlayerCtrl::ClearScreen() {
  SharePlaybackQvx2Clear();
  // Nothing shared until the next screen data (a jump before the share).
  if (m_pView) m_pView->SetHidden(true);
  int width = 0, height = 0;
  ASOffScreen* image = SharePlaybackGetOffScreenData(&width, &height);
  if (image == nullptr) return;
  const GrafPtr previous = GetPort();
  UTL_SetPort(&image->port);
  RGBForeColor(RGBColor{0, 0, 0});
  RGBBackColor(CAsAttendeView::kBackground);
  const Rect r = GetPortBounds(&image->port);
  ClipRect(r);
  EraseRect(r);
  SetPort(previous);
  if (m_pView) m_pView->SetNeedsDisplay();
}
