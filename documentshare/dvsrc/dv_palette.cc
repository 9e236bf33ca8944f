/*
 * Fills a colour table from a fixed list at construction and lets it grow through AddColor, which
 * searches the table first so that a colour already present is not appended again.
 */
#include "documentshare/dvsrc/dv_palette.h"

namespace {

// The position here is the colour's index, so reordering changes what GetColor returns.
constexpr uint32_t kColors[CDvPalette::kBuiltInColors] = {
    0x0000FF, 0x00FF00, 0xFF0000, 0x000080, 0x008000, 0x800000, 0x00FFFF, 0xFF00FF,
    0xFFFF00, 0x008080, 0x800080, 0x808000, 0x808080, 0xC0C0C0, 0x000000, 0xC86D1C};

}  // namespace

CDvPalette::CDvPalette() {
  for (uint32_t c : kColors) AddColor(c);
}

unsigned long CDvPalette::GetColor(int index) const { return m_colors[index]; }

int CDvPalette::GetColorIndex(unsigned long color) const {
  for (int i = 0; i < m_colors.GetCount(); ++i) {
    if (m_colors[i] == color) return i;
  }
  return -1;
}

int CDvPalette::AddColor(unsigned long color) {
  if (GetColorIndex(color) >= 0) return 0;
  return m_colors.Add(static_cast<uint32_t>(color), 0) != 0 ? 1 : 0;
}

CDvPalette& GetDvPalette() {
  static CDvPalette palette;
  return palette;
}
