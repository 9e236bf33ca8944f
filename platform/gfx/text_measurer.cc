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

void TextMeasurer::ResetForTesting() {
  g_installed = nullptr;
  PangoMeasurer().ClearCache();
}

}  // namespace platform::gfx
