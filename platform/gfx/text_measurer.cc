/*
 * Keeps the process-wide choice of text measurer and shortens text to a width with it. While none
 * is installed, a Pango measurer built on first use answers.
 */
#include "platform/gfx/text_measurer.h"

#include "platform/gfx/pango_text_measurer.h"

namespace platform::gfx {

namespace {

TextMeasurer* g_installed = nullptr;

PangoTextMeasurer& PangoMeasurer() {
  static PangoTextMeasurer* measurer = new PangoTextMeasurer();  // lives for the process
  return *measurer;
}

}  // namespace

TextMeasurer& TextMeasurer::Current() { return g_installed ? *g_installed : PangoMeasurer(); }

void TextMeasurer::SetCurrent(TextMeasurer* measurer) { g_installed = measurer; }

std::string FitTextToWidth(std::string_view text, const Font& font, double width) {
  TextMeasurer& measurer = TextMeasurer::Current();
  if (measurer.Width(text, font) <= width) return std::string(text);
  static constexpr std::string_view kEllipsis = "\u2026";
  std::string cut(text);
  while (!cut.empty()) {
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte, so a whole character
    // goes at once: a two-byte C3 A9 loses both bytes, never just the second.
    size_t at = cut.size() - 1;
    while (at > 0 && (static_cast<unsigned char>(cut[at]) & 0xC0) == 0x80) --at;
    cut.resize(at);
    // No space left hanging before the ellipsis.
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    if (measurer.Width(cut + std::string(kEllipsis), font) <= width) return cut + std::string(kEllipsis);
  }
  return measurer.Width(kEllipsis, font) <= width ? std::string(kEllipsis) : std::string();
}

void TextMeasurer::ResetForTesting() {
  g_installed = nullptr;
  PangoMeasurer().ClearCache();
}

}  // namespace platform::gfx
