// Recorded playback's message over the document view.
#include <memory>
#include <string>

#include "documentshare/pdui/pd_bundle.h"
#include "platform/gfx/font.h"
#include "platform/ui/view.h"

// The text is stored even without a wrapper view, but no label is made then. An empty text
// destroys the label.
void CPDBundle::ShowPlaybackMessage(const std::string& text) {
  m_strPlaybackMessage = text;
  if (text.empty()) {
    m_pPlaybackMessage.reset();
    return;
  }
  platform::ui::View* over = m_pWrapperView.get();
  if (over == nullptr) return;
  const double width = over->bounds().width();
  if (!m_pPlaybackMessage) {
    // Leaves 12 free on either side: a view 300 wide gets a label 276 wide. At 24 or below the
    // full width is used, as subtracting would leave zero or less.
    m_pPlaybackMessage = std::make_unique<platform::ui::Label>(platform::gfx::Rect(12, 12, width > 24 ? width - 24 : width, 24));
    m_pPlaybackMessage->SetAutoresizingMask(platform::ui::View::kWidthSizable);
    m_pPlaybackMessage->SetEditable(false);
    m_pPlaybackMessage->SetBordered(false);
    platform::gfx::Font font;
    font.size = 14;
    font.bold = true;
    m_pPlaybackMessage->SetFont(font);
    m_pPlaybackMessage->SetTextColor(platform::gfx::Color::FromRgba8(170, 30, 30));
  }
  m_pPlaybackMessage->SetStringValue(text);
  // Last among the subviews: drawn over the document's views.
  over->AddSubview(m_pPlaybackMessage.get());
}
