// The backend objects behind the retained resources; for the layer's own
// sources only.
#pragma once

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <pango/pangocairo.h>

#include "platform/gfx/retained.h"

namespace platform::gfx {

// The process's one FreeType library (null when it could not start).
FT_Library SharedFreeTypeLibrary();

struct RetainedImage::Impl {
  cairo_surface_t* surface = nullptr;  // ARGB32, owned
  Image pixels;                        // the surface's pixels when taken over from an image
  std::shared_ptr<const void> owner;   // holds the surface's pixels when they are borrowed
  ~Impl() { cairo_surface_destroy(surface); }
};

struct FontFace::Impl {
  cairo_font_face_t* face = nullptr;  // owned reference; keeps the FreeType face
  void* ft_face = nullptr;            // FT_Face, alive as long as face
  double underline_position = -0.1;   // in ems, y up
  double underline_thickness = 0.05;
  ~Impl() { cairo_font_face_destroy(face); }
};

struct TextLayout::Impl {
  PangoLayout* layout = nullptr;  // owned
  double baseline = 0;            // from the layout's top
  ~Impl() {
    if (layout) g_object_unref(layout);
  }
};

}  // namespace platform::gfx
