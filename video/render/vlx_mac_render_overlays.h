// The overlay pictures and texts of a render view: one record per key in
// ascending order (picture id + 1000, text id + 2000, so texts lie above
// pictures), each with one image that is rebuilt when the record is dirty
// and drawn over the video in the record's placed rectangle. Not locked:
// the view calls it under its own drawing lock.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/gfx/color.h"
#include "platform/gfx/context.h"
#include "platform/gfx/font.h"
#include "platform/gfx/rect.h"
#include "platform/gfx/retained.h"
#include "platform/gfx/size.h"
#include "platform/ui/text_attributes.h"
#include "video/render/vlx_mac_render_view.h"

// A text laid out for a box: its characters, and the colour and
// user-interface font it is drawn in (none when the caller gave no
// attributes).
struct VlxDrawString {
  std::string text;
  bool has_attributes = false;
  platform::gfx::Color color;
  platform::gfx::Font font;
};

// The text in the largest whole font size whose line fits maxHeight (0,
// the default size, when none does), cut with "..." to fit maxWidth.
// Measures with the current text measurer.
VlxDrawString GetDrawString(const std::string& text, const platform::ui::TextAttributes* attributes,
                            float maxWidth, float maxHeight);

// A caller's rectangle in fractions of a view of the given size, origin
// bottom-left. A rectangle in points in a view without a size is empty.
platform::gfx::Rect VlxTranslateRenderRect(VlxRenderRect rect, platform::gfx::Size bounds);

struct VlxMacRenderTextPictureInfo {
  bool dirty = true;
  platform::gfx::Rect placed;  // fractions, origin bottom-left
  VlxRenderRect requested = {};
  platform::gfx::RetainedImage image;  // what is drawn; empty until built
  int32_t rowOrder = 1;                // the image's first row at the top
  int32_t mirror = 0;
  std::optional<std::string> text;
  platform::ui::TextAttributes attributes;
  bool has_attributes = false;
  std::optional<VlxDrawString> fittedText;
  std::optional<platform::gfx::Image> picture;  // the caller's, copied
};

class VlxMacRenderOverlays {
 public:
  static constexpr unsigned kPictureKeyBase = 1000;
  static constexpr unsigned kTextKeyBase = 2000;

  // -1 for a null picture or a null or empty text, else 0. A record that
  // is there already keeps its place and is rebuilt at the next draw.
  int AddPicture(const platform::gfx::Image* picture, unsigned id, VlxRenderRect rect,
                 platform::gfx::Size bounds);
  int AddText(const std::string* text, const platform::ui::TextAttributes* attributes, unsigned id,
              VlxRenderRect rect, platform::gfx::Size bounds);
  // False when there was no such record.
  bool Remove(unsigned key);

  // Rebuilds the images of dirty records for a view of that size.
  void UpdateImages(platform::gfx::Size bounds);
  // Every record over a context in the view's coordinates, top-left origin.
  void Draw(platform::gfx::Context& context, platform::gfx::Size bounds) const;

  const std::map<unsigned, VlxMacRenderTextPictureInfo>& records() const { return m_records; }

 private:
  std::map<unsigned, VlxMacRenderTextPictureInfo> m_records;
};
