// The process's one notice about a media file the player cannot play: a
// floating panel with the application's picture, the prompt, a link to the
// page that lists the movie and sound formats the player's media layer
// reads, and an OK button. The link opens in the desktop's browser (web
// links only). Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "widgetkit/cu_url_text_field.h"

// The page the notice links to.
extern const char kPDMediaFormatsURL[];

class CFlip4Alert {
 public:
  CFlip4Alert();
  // Floating, kept up while the application is inactive; the link and the
  // application's picture put in.
  void awakeFromNib();
  void setPromet(const std::string& text);
  platform::ui::Window& window() { return *m_pWindow; }
  // The notice as one message: the prompt, the link's text and its address.
  std::string MessageText() const;

  platform::ui::ImageView* titleImage = nullptr;
  platform::ui::Label* titlePromet = nullptr;
  CUURLTextField* textField = nullptr;
  platform::ui::Button* okButton = nullptr;

 private:
  std::unique_ptr<platform::ui::Window> m_pWindow;
};

class CFlip4AlertControl {
 public:
  // Made on first use and kept for the process.
  static CFlip4AlertControl& Shared();
  // Centred on the screen and shown; the caller goes on at once.
  void showWindow();
  CFlip4Alert& panel() { return m_panel; }

 private:
  CFlip4AlertControl() = default;
  CFlip4Alert m_panel;
};
