/*
 * Turns a Font into Pango's description, sets a context's text options and repairs text that is
 * not valid UTF-8. The functions share no state.
 */
#include "platform/gfx/pango_support.h"

#include <glib.h>

namespace platform::gfx::pango_support {

PangoFontDescription* NewDescription(const Font& font) {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, font.family.c_str());
  // Zero, negative, NaN and sizes from 4096 up all become 12.
  const double size = font.size > 0 && font.size < 4096 ? font.size : 12;
  // An absolute size bypasses the font map's resolution; 12 is passed as 12288 Pango units.
  pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
  pango_font_description_set_weight(d, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(d, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return d;
}

void ApplyFontOptions(PangoContext* context) {
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context, o);
  cairo_font_options_destroy(o);
  // Positions as shaped, not rounded to pixels: measured words then add
  // up to what a whole line draws.
  pango_context_set_round_glyph_positions(context, FALSE);
}

std::string ValidUtf8(std::string_view text) {
  // With a length given, a NUL byte counts as invalid too, so it is replaced below and cannot cut
  // the copy short.
  if (g_utf8_validate(text.data(), gssize(text.size()), nullptr)) return std::string(text);
  gchar* fixed = g_utf8_make_valid(text.data(), gssize(text.size()));
  std::string out(fixed);
  g_free(fixed);
  return out;
}

}  // namespace platform::gfx::pango_support
