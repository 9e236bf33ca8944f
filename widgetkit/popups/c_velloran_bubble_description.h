// What one bubble looks like and where its parts lie: colours, corner
// radius, client size, arrow, fade timing, text and images, and the layout
// computed from them (content size, client rectangle, text and image
// rectangles, arrow points, outline). Coordinates are y up: content
// coordinates from the bubble's lower left corner, client coordinates from
// the client area's. Setting a property recomputes nothing; callers run
// reCaculateLayoutInfo. Main thread only.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/export.h"
#include "platform/gfx/color.h"
#include "platform/gfx/path.h"
#include "platform/gfx/point.h"
#include "platform/gfx/rect.h"
#include "platform/gfx/size.h"
#include "platform/ui/styled_text.h"
#include "platform/ui/view_image.h"

// Width of a bubble's border: the margin around the client area.
extern "C" QVX_EXPORT const float VelloranBubbleBorderWidth;

struct VelloranArrowDescription_ {
  uint32_t direction;     // 0..7, see CVelloranBubbleDescription
  uint32_t baseWidth;
  uint32_t length;
  uint32_t basePosition;
  int32_t tipPosition;
};

struct VelloranBubbleFadeDescription_ {
  double fadeInDuration;
  double showDuration;
  double fadeOutDuration;
};

// A record boxed with its type encoding, so a reader can tell what it holds.
class QVX_EXPORT TypedValue {
 public:
  using Ptr = std::shared_ptr<const TypedValue>;
  template <class T>
  static Ptr Make(const T& record, const char* encoding) {
    auto v = std::make_shared<TypedValue>();
    v->encoding_ = encoding;
    v->bytes_.resize(sizeof(T));
    std::memcpy(v->bytes_.data(), &record, sizeof(T));
    return v;
  }
  const std::string& objCType() const { return encoding_; }
  const std::vector<unsigned char>& bytes() const { return bytes_; }
  // False (and `out` untouched) when the sizes or encodings differ.
  template <class T>
  bool getValue(T* out, const char* encoding) const {
    if (bytes_.size() != sizeof(T) || encoding_ != encoding) return false;
    std::memcpy(out, bytes_.data(), sizeof(T));
    return true;
  }

 private:
  std::string encoding_;
  std::vector<unsigned char> bytes_;
};

QVX_EXPORT extern const char* const kVelloranArrowDescriptionEncoding;
QVX_EXPORT extern const char* const kVelloranBubbleFadeDescriptionEncoding;

class CVelloranBubbleDescription;

// The text laid out at that width: its widest line and the height of all
// its lines.
QVX_EXPORT platform::gfx::Size VelloranTextBoundingSize(const platform::ui::StyledText& text, double width);

// What a description tells the bubble that shows it. The link is weak both
// ways: whichever side goes first clears the other's reference.
class QVX_EXPORT VelloranDescribedBubble {
 public:
  VelloranDescribedBubble() = default;
  VelloranDescribedBubble(const VelloranDescribedBubble&) = delete;
  VelloranDescribedBubble& operator=(const VelloranDescribedBubble&) = delete;

  // Resize to the description's content size.
  virtual void syncSizeWithDescription(CVelloranBubbleDescription& description) = 0;
  virtual void contentNeedsDisplay() = 0;

 protected:
  virtual ~VelloranDescribedBubble();

 private:
  friend class CVelloranBubbleDescription;
  std::vector<CVelloranBubbleDescription*> descriptions_;
};

class QVX_EXPORT CVelloranBubbleDescription {
 public:
  using Ptr = std::shared_ptr<CVelloranBubbleDescription>;
  using Color = platform::gfx::Color;
  using Image = platform::ui::ViewImage::Ptr;
  using Text = std::shared_ptr<const platform::ui::StyledText>;

  CVelloranBubbleDescription();
  virtual ~CVelloranBubbleDescription();
  CVelloranBubbleDescription(const CVelloranBubbleDescription&) = delete;
  CVelloranBubbleDescription& operator=(const CVelloranBubbleDescription&) = delete;

  // Translucent white, light grey border, 300 × 200, arrow on the top edge
  // 38 points from the left (off until setBHasArrow).
  static Ptr defaultDescription();
  // 11-point system font in grey 0x666666.
  static Text parseStringAttribute(const std::string& utf8);

  bool bImageBorder() const { return bImageBorder_; }
  void setBImageBorder(bool v) { bImageBorder_ = v; }
  bool bFade() const { return bFade_; }
  void setBFade(bool v) { bFade_ = v; }
  bool bClosable() const { return bClosable_; }
  void setBClosable(bool v) { bClosable_ = v; }
  bool bInfoImage() const { return bInfoImage_; }
  void setBInfoImage(bool v) { bInfoImage_ = v; }
  bool bHasArrow() const { return bHasArrow_; }
  void setBHasArrow(bool v) { bHasArrow_ = v; }
  bool bSingleLine() const { return bSingleLine_; }
  void setBSingleLine(bool v) { bSingleLine_ = v; }
  bool bExternalClientView() const { return bExternalClientView_; }
  void setBExternalClientView(bool v) { bExternalClientView_ = v; }
  bool bCloseOnLostFocus() const { return bCloseOnLostFocus_; }
  void setBCloseOnLostFocus(bool v) { bCloseOnLostFocus_ = v; }
  float fSingleLineMaxWidth() const { return fSingleLineMaxWidth_; }
  void setFSingleLineMaxWidth(float v) { fSingleLineMaxWidth_ = v; }
  float fCornerRadius() const { return fCornerRadius_; }
  void setFCornerRadius(float v) { fCornerRadius_ = v; }
  platform::gfx::Size clientSize() const { return clientSize_; }
  void setClientSize(platform::gfx::Size v) { clientSize_ = v; }
  const TypedValue::Ptr& arrowDescription() const { return arrowDescription_; }
  void setArrowDescription(TypedValue::Ptr v) { arrowDescription_ = std::move(v); }
  const TypedValue::Ptr& fadeDescription() const { return fadeDescription_; }
  void setFadeDescription(TypedValue::Ptr v) { fadeDescription_ = std::move(v); }
  Color bgColor() const { return bgColor_; }
  void setBgColor(Color v) { bgColor_ = v; }
  Color borderColor() const { return borderColor_; }
  void setBorderColor(Color v) { borderColor_ = v; }
  const Text& attributedText() const { return attributedText_; }
  void setAttributedText(Text v) { attributedText_ = std::move(v); }
  const Image& infoImage() const { return infoImage_; }
  void setInfoImage(Image v) { infoImage_ = std::move(v); }
  const Image& closeNormal() const { return closeNormal_; }
  void setCloseNormal(Image v) { closeNormal_ = std::move(v); }
  const Image& closeHover() const { return closeHover_; }
  void setCloseHover(Image v) { closeHover_ = std::move(v); }
  const Image& closePress() const { return closePress_; }
  void setClosePress(Image v) { closePress_ = std::move(v); }
  platform::gfx::Rect textRect() const { return textRect_; }
  platform::gfx::Size contentSize() const { return contentSize_; }
  platform::gfx::Rect infoImageRect() const { return infoImageRect_; }
  platform::gfx::Rect closeImageRect() const { return closeImageRect_; }

  // Not owned; cleared when the bubble goes.
  void setDescribedBubble(VelloranDescribedBubble* bubble);
  VelloranDescribedBubble* describedBubble() const { return describedBubble_; }

  // Text in the receiver's default attributes.
  void setText(const std::string& utf8);
  virtual Text textWithDefaultAttributes(const std::string& utf8) const { return parseStringAttribute(utf8); }

  static TypedValue::Ptr packArrowDescription(const VelloranArrowDescription_& arrow);
  // All zero when nothing of that kind is boxed.
  VelloranArrowDescription_ unpackArrowDescription() const;
  static TypedValue::Ptr packFadeDescription(const VelloranBubbleFadeDescription_& fade);
  VelloranBubbleFadeDescription_ unpackFadeDescription() const;

  // Directions 4..7 as 0..3 with positions from the other end.
  VelloranArrowDescription_ translateArrowDescriptionWithClientSize(platform::gfx::Size client) const;
  // The arrow with its base kept off the corners.
  TypedValue::Ptr arrowDescriptionValueWithClientSize(platform::gfx::Size client) const;
  platform::gfx::Size contentSizeWithClientSize(platform::gfx::Size client) const;
  platform::gfx::Point clientOrigin() const;
  platform::gfx::Rect clientRect() const { return {clientOrigin(), clientSize_}; }
  platform::gfx::Point popPosition() const;
  platform::gfx::Point arrowBaseA() const;
  platform::gfx::Point arrowBaseB() const;

  // 0 text, 1 close button and text, 2 info image and text, 3 all three.
  unsigned caculateBubbleStyle() const;
  platform::gfx::Size textSizeWithClientWidth_closeImageWidth_infoImageWidth(float client_width, float close_width,
                                                                              float info_width) const;
  platform::gfx::Size clientSizeWithTextHeight_infoImageHeight(float text_height, float info_height) const;
  platform::gfx::Point textOriginWithCloseImageSize_infoImageSize_textHeight(platform::gfx::Size close,
                                                                             platform::gfx::Size info,
                                                                             float text_height) const;
  platform::gfx::Point infoImageOriginWithClientRect_closeImageWidth_infoImageHeight(const platform::gfx::Rect& client,
                                                                                     float close_width,
                                                                                     float info_height) const;
  platform::gfx::Point closeImageOriginWithClientRect_closeImageHeight(const platform::gfx::Rect& client,
                                                                       float close_height) const;
  platform::gfx::Size singleLineTextSize() const;
  platform::gfx::Size singleLineClientSizeWithTextSize_infoImageSize_closeImageSize(platform::gfx::Size text,
                                                                                    platform::gfx::Size info,
                                                                                    platform::gfx::Size close) const;

  void clientSizeToFit();
  void reCaculateLayoutInfo();
  void reFreshBubble();
  void processWrongInput();
  platform::gfx::Path caculateBorderPath() const;

 private:
  friend class VelloranDescribedBubble;
  int side() const;  // translated direction, -1 without a usable arrow

  bool bImageBorder_ = false;
  bool bFade_ = false;
  bool bClosable_ = false;
  bool bInfoImage_ = false;
  bool bHasArrow_ = false;
  bool bSingleLine_ = false;
  bool bExternalClientView_ = false;
  bool bCloseOnLostFocus_ = false;
  float fSingleLineMaxWidth_ = 0;
  float fCornerRadius_ = 0;
  platform::gfx::Size clientSize_{300, 200};
  TypedValue::Ptr arrowDescription_;
  TypedValue::Ptr fadeDescription_;
  Color bgColor_ = Color::White();
  Color borderColor_ = Color::Black();
  Text attributedText_;
  Image infoImage_;
  Image closeNormal_, closeHover_, closePress_;
  platform::gfx::Rect textRect_;
  platform::gfx::Size contentSize_;
  platform::gfx::Rect infoImageRect_, closeImageRect_;
  VelloranDescribedBubble* describedBubble_ = nullptr;
};
