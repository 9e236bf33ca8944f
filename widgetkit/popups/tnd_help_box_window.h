// The help box: a borderless window 250 points wide beside a point on the
// screen with a bold title, a subtitle and plain, numbered or bulleted
// paragraphs on a light rounded gradient, a close button in its top-left
// corner and, with a web address, a "More help" link that opens it. One
// box is current at a time: showing a new one ends the previous one, and a
// client closes "its" box by the type it gave. The current box is owned
// here and goes (after the event in progress) once it is ordered out or
// closed. Screen points are y up. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/export.h"
#include "platform/gfx/point.h"
#include "platform/ui/text_attributes.h"
#include "platform/ui/view.h"
#include "platform/ui/view_image.h"
#include "platform/ui/window.h"
#include "widgetkit/tnd_tracking_button.h"

// "More help".
extern "C" QVX_EXPORT const char* const MOREHELP_STRING;

// Bold "Lucida Grande" 12 / "Lucida Grande" 11.
QVX_EXPORT platform::ui::TextAttributes TndHelpBoxTitleAttributes();
QVX_EXPORT platform::ui::TextAttributes TndHelpBoxContentAttributes();

class QVX_EXPORT TndHelpBoxContentView : public platform::ui::View {
 public:
  using Point = platform::gfx::Point;
  using Attributes = platform::ui::TextAttributes;
  explicit TndHelpBoxContentView(const platform::gfx::Rect& frame);
  bool IsFlipped() const override { return true; }

  void SetTitle(const std::string& title) { m_pTitleString = title; }
  void SetSubTitle(const std::string& subtitle) { m_pSubTitleString = subtitle; }
  void SetContentStringArray(const std::vector<std::string>& paragraphs) { m_pContentStringArray = paragraphs; }
  void SerParagraphType(int type) { m_lParagraphType = type; }
  const std::string& GetTitle() const { return m_pTitleString; }
  const std::string& GetSubTitle() const { return m_pSubTitleString; }
  const std::vector<std::string>& GetContentStringArray() const { return m_pContentStringArray; }
  int GetParagraphType() const { return m_lParagraphType; }

  // Each draws one text with its top-left corner at the point and answers
  // its height; 0 for empty text.
  static float DrawTitle(platform::gfx::Context& ctx, const std::string& text, const Attributes& a, float width,
                         Point p);
  static float DrawSubTitle(platform::gfx::Context& ctx, const std::string& text, const Attributes& a, float width,
                            Point p);
  // Type 0 plain; others indented 16 and, type 1, numbered "n. " or, type
  // 2, bulleted at the point.
  static float DrawParagraph(platform::gfx::Context& ctx, const std::string& text, const Attributes& a, float width,
                             Point p, int number, int type);

  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 private:
  Attributes m_pTitleAttribute;
  Attributes m_pContentStringAttribute;
  std::string m_pTitleString;
  std::string m_pSubTitleString;
  std::vector<std::string> m_pContentStringArray;
  int m_lParagraphType = 0;
};

// The window's background (y up): a rounded gradient.
class QVX_EXPORT TndHelpBoxBackgroundView : public platform::ui::View {
 public:
  explicit TndHelpBoxBackgroundView(const platform::gfx::Rect& frame);
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;
};

class QVX_EXPORT TndHelpBoxCloseButton : public TndTrackingButton {
 public:
  using Image = platform::ui::ViewImage::Ptr;
  using TndTrackingButton::TndTrackingButton;
  void SetNormalImage(Image image) { m_pNormalImage = std::move(image); }
  void SetHoverImage(Image image) { m_pHoverImage = std::move(image); }
  void SetPressImage(Image image) { m_pPressImage = std::move(image); }
  void SetNormalImage(Image normal, Image hover, Image press);
  // The image of the state, centred at its own size, upright.
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 private:
  Image m_pNormalImage, m_pHoverImage, m_pPressImage;
};

class QVX_EXPORT TndMoreHelpButton : public TndTrackingButton {
 public:
  explicit TndMoreHelpButton(const platform::gfx::Rect& frame);
  const platform::ui::TextAttributes& attributesForState() const {
    return m_bMouseEntered ? m_pMouseHoverAttribute : m_pDefaultAttribute;
  }
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 private:
  platform::ui::TextAttributes m_pDefaultAttribute;
  platform::ui::TextAttributes m_pMouseHoverAttribute;
};

class QVX_EXPORT TndHelpBoxWindow {
 public:
  using Point = platform::gfx::Point;

  // Ends the current box and makes a new current one, not yet on screen
  // (the caller orders it front).
  static TndHelpBoxWindow* SharedHelpBoxWithWindowType(int type, Point origin, const std::string& title,
                                                       const std::string& subtitle, int paragraphType,
                                                       const std::vector<std::string>& paragraphs,
                                                       const std::optional<std::string>& url);
  // Orders the current box out when it has that type.
  static void CloseWindow(int type);
  static TndHelpBoxWindow* current();
  static void ResetForTesting();

  // A box of the client's own, not current.
  TndHelpBoxWindow(Point origin, const std::string& title, const std::string& subtitle, int paragraphType,
                   const std::vector<std::string>& paragraphs, const std::optional<std::string>& url);
  ~TndHelpBoxWindow();
  TndHelpBoxWindow(const TndHelpBoxWindow&) = delete;
  TndHelpBoxWindow& operator=(const TndHelpBoxWindow&) = delete;

  platform::ui::Window& window() { return *window_; }
  // Y up.
  platform::gfx::Rect frame() const;
  void orderFront() { window_->Show(); }
  // Off the screen; when this is the current box, it stops being current
  // and goes.
  void orderOut();
  void close() { orderOut(); }

  static float GetStringViewHeight(const std::string& title, const std::string& subtitle,
                                   const std::vector<std::string>& paragraphs, int paragraphType);
  static float GetStringHeight(const std::string& text, const platform::ui::TextAttributes& a, float width);

  int GetWindowType() const { return m_nWindowType; }
  void SetWindowType(int type) { m_nWindowType = type; }
  const std::optional<std::string>& GetURL() const { return m_pURL; }
  void SetURL(const std::optional<std::string>& url) { m_pURL = url; }
  // Opens the address in the browser (http and https only).
  void OnOpenURL();

  TndHelpBoxCloseButton* closeButton() const { return close_button_; }
  TndMoreHelpButton* moreHelpButton() const { return more_help_; }
  TndHelpBoxContentView* contentStringView() const { return content_; }
  std::weak_ptr<bool> aliveToken() const { return alive_; }

 private:
  void AddCloseButton();
  void AddMoreHelpButton();
  void AddContentStringView(const platform::gfx::Rect& r, const std::string& title, const std::string& subtitle,
                            int paragraphType, const std::vector<std::string>& paragraphs);

  std::unique_ptr<platform::ui::Window> window_;
  platform::ui::View* background_ = nullptr;
  TndHelpBoxCloseButton* close_button_ = nullptr;
  TndMoreHelpButton* more_help_ = nullptr;
  TndHelpBoxContentView* content_ = nullptr;
  int m_nWindowType = 0;
  std::optional<std::string> m_pURL;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
