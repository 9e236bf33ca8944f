#include "platform/gfx/pango_text_measurer.h"

#include <pango/pangocairo.h>

#include <cstdio>

#include "platform/gfx/pango_support.h"

namespace platform::gfx {

namespace {

constexpr size_t kMaxCachedWidths = 65536;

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
  std::string last_font_key;
  Font key_font;  // FontKey(key_font) == key_cache
  std::string key_cache;

  const std::string& KeyFor(const Font& f) {
    if (key_cache.empty() || !(f == key_font)) {
      key_font = f;
      key_cache = FontKey(f);
    }
    return key_cache;
  }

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
}

PangoTextMeasurer::~PangoTextMeasurer() {
  g_object_unref(impl_->layout);
  g_object_unref(impl_->context);
  g_object_unref(impl_->font_map);
}

void PangoTextMeasurer::ClearCache() {
  impl_->widths.clear();
  impl_->metrics.clear();
}

FontMetrics PangoTextMeasurer::Metrics(const Font& font) {
  const std::string key = FontKey(font);
  auto it = impl_->metrics.find(key);
  if (it != impl_->metrics.end()) return it->second;
  PangoFontDescription* d = pango_support::NewDescription(font);
  PangoFontMetrics* m = pango_context_get_metrics(impl_->context, d, nullptr);
  pango_font_description_free(d);
  FontMetrics fm{pango_font_metrics_get_ascent(m) / double(PANGO_SCALE),
                 pango_font_metrics_get_descent(m) / double(PANGO_SCALE), 0};
  pango_font_metrics_unref(m);
  impl_->metrics.emplace(key, fm);
  return fm;
}

double PangoTextMeasurer::Width(std::string_view utf8, const Font& font) {
  if (utf8.empty()) return 0;
  std::string key = impl_->KeyFor(font);
  const size_t font_len = key.size();
  key.append(utf8);
  auto it = impl_->widths.find(key);
  if (it != impl_->widths.end()) return it->second;
  impl_->UseFont(font, key.substr(0, font_len));
  const std::string text = pango_support::ValidUtf8(utf8);
  pango_layout_set_text(impl_->layout, text.data(), int(text.size()));
  PangoRectangle logical;
  pango_layout_get_extents(impl_->layout, nullptr, &logical);
  const double w = logical.width / double(PANGO_SCALE);
  if (impl_->widths.size() >= kMaxCachedWidths) impl_->widths.clear();
  impl_->widths.emplace(std::move(key), w);
  return w;
}

}  // namespace platform::gfx
