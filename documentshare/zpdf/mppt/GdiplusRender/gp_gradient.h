// Gradient fills: classic and transparency gradients translated into a
// stop-list gradient, and the stop-list engine's linear, circle and
// rectangle painters.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "documentshare/zpdf/mppt/GdiplusRender/pd_gdiplus_pen.h"
#include "documentshare/zpdf/mppt/pdpptrn.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

namespace GdiplusRender {

// Alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
class Color {
 public:
  Color() = default;
  explicit Color(uint32_t value) : m_value(value) {}
  static uint32_t MakeARGB(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16 | uint32_t(a) << 24;
  }
  uint32_t GetValue() const { return m_value; }
  void SetValue(uint32_t v) { m_value = v; }
  uint32_t GetAlpha() const { return m_value >> 24; }
  uint32_t GetRed() const { return m_value >> 16 & 0xFF; }
  uint32_t GetGreen() const { return m_value >> 8 & 0xFF; }
  uint32_t GetBlue() const { return m_value & 0xFF; }
  uint8_t GetA() const { return static_cast<uint8_t>(GetAlpha()); }
  uint8_t GetR() const { return static_cast<uint8_t>(GetRed()); }
  uint8_t GetG() const { return static_cast<uint8_t>(GetGreen()); }
  uint8_t GetB() const { return static_cast<uint8_t>(GetBlue()); }
  friend bool operator==(const Color&, const Color&) = default;

 private:
  uint32_t m_value = 0;
};

// A stop-list record and its stop array, owned together.
struct XmlGradFill {
  tagPDPptXMLGradFill fill{};
  std::vector<tagPDPptgs> stops;
};

// Null for an unknown preset index.
std::unique_ptr<XmlGradFill> generateXmlGradFill(const tagPDPptGradientFillEx& fill);
bool fillGsOfXmlGradFill(XmlGradFill& out, const tagPDPptGradientFillEx& fill);

// The stops as colours with alpha and positions 0 to 1, sorted, with end
// stops added where the list does not reach 0 or 1; 0 without stops.
int prepareGradientFillData(const tagPDPptXMLGradFill& fill, std::vector<Color>& colours,
                            std::vector<float>& positions);
Color MakeARGB(const tagPDPptgs* stop);
// Sorts positions ascending, each colour moving with its position.
void QuickSort(unsigned short* positions, Color* colours, int first, int last);

int GetFillDirection(const tagPDPptXMLGradFill& fill);
int CalcuTileRect(tagPOINT position, tagSIZE size, const tagPDPptXMLGradFill& fill, tagPDRect& out);
int CalcuFillToRect(tagPOINT position, tagSIZE size, const tagPDPptXMLGradFill& fill, tagPDRect& out);
int CalcuCenterPointOfPathGradientBrush(tagPOINT position, tagSIZE size, const tagPDPptXMLGradFill& fill,
                                        tagPOINT& out);
void GetLinearGardientPoint(const platform::gfx::Rect& rect, float angleDegrees, platform::gfx::Point& start,
                            platform::gfx::Point& end);
// Clipped to the triangle, the gradient from p0 towards the triangle's far
// side, drawn twice; false without a context.
bool GradientTriangleFill(CGContext* ctx, platform::gfx::Point p0, platform::gfx::Point p1, platform::gfx::Point p2,
                          const platform::gfx::Gradient& gradient);

int createLineGradientBrush(CGContext* ctx, tagPOINT position, tagSIZE size, float angle, const tagPOINT& centre,
                            const tagPDPptXMLGradFill& fill);
int createRectPathGradientBrush(CGContext* ctx, tagPOINT position, tagSIZE size, float angle,
                                const tagPOINT& centre, const tagPDPptXMLGradFill& fill, int flag);
int createRadialPathGradientBrush(CGContext* ctx, tagPOINT position, tagSIZE size, float angle,
                                  const tagPOINT& centre, const tagPDPptXMLGradFill& fill, int flag);

}  // namespace GdiplusRender
