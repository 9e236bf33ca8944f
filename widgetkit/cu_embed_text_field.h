// Three small drawing classes. CUEmbedTextField shows its text engraved
// into the window background: a light copy, and a black copy one point
// higher. RovantaBorderImageView shows an image clipped to a circle inside
// a thin grey ring. CUImageCompositeButton is a button of any width drawn
// from a left cap, a stretched middle and a right cap, with a pressed set
// of the same three (each pressed image replacing its normal one while the
// button is pressed, when it is set). Main thread only.
#pragma once

#include <memory>

#include "platform/base/export.h"
#include "platform/ui/controls.h"
#include "platform/ui/view_image.h"

class QVX_EXPORT CUEmbedTextFieldCell {
 public:
  // The field's string and font (not the cell's), drawn twice into frame.
  void drawInteriorWithFrame_inView(platform::gfx::Context& ctx, const platform::gfx::Rect& frame,
                                    const platform::ui::TextField& view) const;
};

class QVX_EXPORT CUEmbedTextField : public platform::ui::TextField {
 public:
  explicit CUEmbedTextField(const platform::gfx::Rect& frame);
  // Built from an interface description: takes a new engraving cell, keeping
  // the string and the font.
  void awakeFromNib();
  const CUEmbedTextFieldCell* cell() const { return cell_.get(); }

 protected:
  void DrawInterior(platform::gfx::Context& ctx, const platform::gfx::Rect& frame) override;

 private:
  std::unique_ptr<CUEmbedTextFieldCell> cell_;
};

class QVX_EXPORT RovantaBorderImageView : public platform::ui::View {
 public:
  using View::View;
  const platform::ui::ViewImage::Ptr& roundImage() const { return round_image_; }
  void setRoundImage(platform::ui::ViewImage::Ptr image);
  // Kept and reported; the drawing does not use it.
  float borderRdius() const { return border_radius_; }
  void setBorderRdius(float radius) { border_radius_ = radius; }

  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 private:
  float border_radius_ = 0;
  platform::ui::ViewImage::Ptr round_image_;
};

class QVX_EXPORT CUImageCompositeButton : public platform::ui::Button {
 public:
  using Image = platform::ui::ViewImage::Ptr;
  explicit CUImageCompositeButton(const platform::gfx::Rect& frame);
  void setImages(Image left, Image centre, Image right);
  void setAltImages(Image left, Image centre, Image right);
  bool IsFlipped() const override { return true; }
  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 private:
  Image left_, centre_, right_, left_down_, centre_down_, right_down_;
};
