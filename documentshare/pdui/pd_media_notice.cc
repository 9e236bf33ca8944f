/*
 * Builds a small panel of fixed size once and shows it again on demand. The OK button and the
 * close request only hide it, so the singleton that holds the panel can show it any number of
 * times, centring it anew each time.
 */
#include "documentshare/pdui/pd_media_notice.h"

#include "documentshare/pdui/pd_bundle.h"
#include "documentshare/pdui/pd_localizable.h"
#include "documentshare/pdui/pd_ui_images.h"
#include "platform/ui/screen.h"

using GRect = platform::gfx::Rect;
using pdui::Localized;

const char kPDMediaFormatsURL[] = "https://ffmpeg.org/general.html#File-Formats";

namespace {
constexpr int kWidth = 440, kHeight = 136;
}  // namespace

// Margins are 16 all round: the texts start at 80 and are 440 - 96 = 344 wide, ending at 424, and
// the button's bottom edge is at 94 + 26 = 120 of 136. awakeFromNib comes last because it uses the
// child pointers set here.
CFlip4Alert::CFlip4Alert() : m_pWindow(platform::ui::Window::Create({kWidth, kHeight})) {
  platform::ui::View& content = m_pWindow->content_view();
  titleImage = static_cast<platform::ui::ImageView*>(
      content.AddSubview(std::make_unique<platform::ui::ImageView>(GRect(16, 16, 48, 48))));
  titlePromet = static_cast<platform::ui::Label*>(
      content.AddSubview(std::make_unique<platform::ui::Label>(GRect(80, 16, kWidth - 96, 22), "")));
  textField = static_cast<CUURLTextField*>(
      content.AddSubview(std::make_unique<CUURLTextField>(GRect(80, 44, kWidth - 96, 20))));
  okButton = static_cast<platform::ui::Button*>(content.AddSubview(
      std::make_unique<platform::ui::Button>(GRect(kWidth - 96, kHeight - 42, 80, 26), Localized("OK"))));
  awakeFromNib();
}

void CFlip4Alert::awakeFromNib() {
  m_pWindow->SetTitle(CPDBundle::GetInstance()->GetProductName());
  m_pWindow->SetLevel(platform::ui::Window::kFloatingLevel);
  m_pWindow->SetHidesOnDeactivate(false);
  // Hiding keeps the window and the child pointers valid for the next showWindow.
  m_pWindow->on_close_request = [this] { m_pWindow->Hide(); };
  okButton->action = [this](platform::ui::Control&) { m_pWindow->Hide(); };
  setPromet(Localized("This media file cannot be played."));
  textField->SetStringValue(Localized("The movie and sound formats this player plays"));
  textField->setHyperlinkWithTextField(kPDMediaFormatsURL);
  titleImage->SetImage(PDImageNamed("tandorball.png"));
}

void CFlip4Alert::setPromet(const std::string& text) { titlePromet->SetStringValue(text); }

std::string CFlip4Alert::MessageText() const {
  return titlePromet->StringValue() + "\n" + textField->StringValue() + ": " + kPDMediaFormatsURL;
}

CFlip4AlertControl& CFlip4AlertControl::Shared() {
  static auto* control = new CFlip4AlertControl();
  return *control;
}

void CFlip4AlertControl::showWindow() {
  platform::ui::Window& w = m_panel.window();
  const GRect screen = platform::ui::Screen::MainVisibleFrame();
  // Half the spare space goes on each side, cut to whole units: a 440 x 136 panel in a 1440 x 900
  // area at 0, 0 lands at 500, 382.
  const int x = static_cast<int>(screen.x() + (screen.width() - w.size().width) / 2);
  const int y = static_cast<int>(screen.y() + (screen.height() - w.size().height) / 2);
  w.SetScreenFrame(GRect(x, y, w.size().width, w.size().height));
  w.Show();
}
