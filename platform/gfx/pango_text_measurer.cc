/*
 * Measures text widths and font metrics with Pango and remembers the results by font and text. A
 * font that carries its own face is asked directly and skips the caches. Otherwise Width() looks
 * in its cache, then either shapes plain ASCII with one loaded font or hands the text to a layout.
 * The layout, glyph string and caches are changed by measuring without a lock, so calls on one
 * measurer must not overlap.
 */
#include "platform/gfx/pango_text_measurer.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdio>

#include "platform/gfx/pango_support.h"
#include "platform/gfx/retained.h"

namespace platform::gfx {

namespace {

constexpr size_t kMaxCachedWidths = 65536;

// Sans at 12, neither bold nor italic, gives "Sans|12|00|". The closing bar separates the font
// from the text Width() appends.
std::string FontKey(const Font& f) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "|%g|%d%d|", f.size, f.bold, f.italic);
  return f.family + buf;
}

}  // namespace

struct PangoTextMeasurer::Impl {
  PangoFontMap* font_map = nullptr;
  PangoContext* context = nullptr;
  PangoLayout* layout = nullptr;
  std::unordered_map<std::string, double> widths;
  std::unordered_map<std::string, FontMetrics> metrics;
  std::unordered_map<std::string, PangoFont*> fonts;  // owned references
  PangoGlyphString* glyphs = nullptr;

  // A failed load is stored as null as well, so it is not tried again until the fonts are dropped;
  // Width() then uses the layout. The map owns the reference, callers only borrow it.
  PangoFont* FontFor(const Font& font, const std::string& key) {
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    PangoFontDescription* d = pango_support::NewDescription(font);
    PangoFont* f = pango_font_map_load_font(font_map, context, d);
    pango_font_description_free(d);
    fonts.emplace(key, f);
    return f;
  }
  void DropFonts() {
    for (auto& [k, f] : fonts)
      if (f) g_object_unref(f);
    fonts.clear();
  }
  std::string last_font_key;
  Font key_font;  // FontKey(key_font) == key_cache
  std::string key_cache;

  // Remembers just the latest font, which spares formatting the key for a run of words in one
  // font. The returned reference changes with the next different font, so copy it before altering
  // it or keeping it.
  const std::string& KeyFor(const Font& f) {
    if (key_cache.empty() || !(f == key_font)) {
      key_font = f;
      key_cache = FontKey(f);
    }
    return key_cache;
  }

  // The layout keeps its description between calls. ClearCache() can therefore leave last_font_key
  // alone: it still names what the layout holds.
  void UseFont(const Font& font, const std::string& key) {
    if (key == last_font_key) return;
    PangoFontDescription* d = pango_support::NewDescription(font);
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    last_font_key = key;
  }
};

PangoTextMeasurer::PangoTextMeasurer() : impl_(std::make_unique<Impl>()) {
  impl_->font_map = pango_cairo_font_map_new();
  pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(impl_->font_map), 72);
  impl_->context = pango_font_map_create_context(impl_->font_map);
  pango_support::ApplyFontOptions(impl_->context);
  impl_->layout = pango_layout_new(impl_->context);
  impl_->glyphs = pango_glyph_string_new();
}

PangoTextMeasurer::~PangoTextMeasurer() {
  impl_->DropFonts();
  pango_glyph_string_free(impl_->glyphs);
  g_object_unref(impl_->layout);
  g_object_unref(impl_->context);
  g_object_unref(impl_->font_map);
}

void PangoTextMeasurer::ClearCache() {
  impl_->widths.clear();
  impl_->metrics.clear();
  impl_->DropFonts();
}

FontMetrics PangoTextMeasurer::Metrics(const Font& font) {
  if (font.face) return font.face->Metrics(font.size);
  const std::string& key = impl_->KeyFor(font);
  auto it = impl_->metrics.find(key);
  if (it != impl_->metrics.end()) return it->second;
  PangoFontDescription* d = pango_support::NewDescription(font);
  PangoFontMetrics* m = pango_context_get_metrics(impl_->context, d, nullptr);
  pango_font_description_free(d);
  // Pango counts in 1/1024 units: an ascent of 11264 becomes 11.
  FontMetrics fm{pango_font_metrics_get_ascent(m) / double(PANGO_SCALE),
                 pango_font_metrics_get_descent(m) / double(PANGO_SCALE), 0};
  pango_font_metrics_unref(m);
  impl_->metrics.emplace(key, fm);
  return fm;
}

double PangoTextMeasurer::Width(std::string_view utf8, const Font& font) {
  if (utf8.empty()) return 0;
  if (font.face) return font.face->Width(utf8, font.size);
  std::string key = impl_->KeyFor(font);
  // One string serves as two keys: for "Sans|12|00|Hi" the first 11 characters name the font, the
  // whole names the width.
  const size_t font_len = key.size();
  key.append(utf8);
  auto it = impl_->widths.find(key);
  if (it != impl_->widths.end()) return it->second;
  double w = 0;
  // Bytes from 0x80 up fail whether char is signed or not. Tabs and line breaks fail too and go to
  // the layout.
  const bool printable_ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) {
    return c >= 0x20 && c < 0x7F;
  });
  PangoFont* pf = fast_ascii_ && printable_ascii && utf8.size() < (1u << 20)
                      ? impl_->FontFor(font, key.substr(0, font_len))
                      : nullptr;
  if (pf) {
    // Filled by hand in place of Pango's itemizing: a single left-to-right run in one font, with
    // no fallback to others.
    PangoAnalysis analysis{};
    analysis.font = pf;
    analysis.level = 0;
    analysis.gravity = PANGO_GRAVITY_SOUTH;
    analysis.script = PANGO_SCRIPT_LATIN;
    analysis.language = pango_language_get_default();
    pango_shape_with_flags(utf8.data(), int(utf8.size()), utf8.data(), int(utf8.size()), &analysis,
                           impl_->glyphs, PANGO_SHAPE_NONE);
    w = pango_glyph_string_get_width(impl_->glyphs) / double(PANGO_SCALE);
  } else {
    impl_->UseFont(font, key.substr(0, font_len));
    const std::string text = pango_support::ValidUtf8(utf8);
    pango_layout_set_text(impl_->layout, text.data(), int(text.size()));
    PangoRectangle logical;
    // The logical extents, unlike the ink ones, count spaces at the ends.
    pango_layout_get_extents(impl_->layout, nullptr, &logical);
    w = logical.width / double(PANGO_SCALE);
  }
  // A full cache is emptied whole before the new width goes in; the metrics and fonts maps have no
  // such limit.
  if (impl_->widths.size() >= kMaxCachedWidths) impl_->widths.clear();
  impl_->widths.emplace(std::move(key), w);
  return w;
}

}  // namespace platform::gfx
