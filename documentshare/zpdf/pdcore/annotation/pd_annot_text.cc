/*
 * Stores, loads and draws a text note whose font name and text are kept as UTF-16 units in the
 * byte order of the record. Reading gathers the fixed fields and both unit runs into locals and
 * commits them to the object once they have been read in full; writing emits the same fields in
 * the same order. Drawing converts the units to UTF-8, splits the text into lines and records the
 * twip box it covered. The bound and the hit test work from that recorded box, so their answers
 * depend on the last draw and not on the record.
 */
#include "documentshare/zpdf/pdcore/annotation/pd_annot_text.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "platform/gfx/context.h"
#include "platform/gfx/text_measurer.h"

namespace {

constexpr double kBoundGrow = 56.6929133858;  // 1 mm in twips

// The buffers keep the little-endian order of the archive, so a unit has to pass through here
// before its value is compared or decoded.
unsigned short Host(unsigned short u) {
  return CPDArchive::IsLittleEndian() ? u : static_cast<unsigned short>((u >> 8) | (u << 8));
}

// Reads a u32 unit count and its units into a new buffer with one extra
// 0 unit; false when the units are not all in the record. A count of 0
// leaves buffer null.
bool ReadUnits(CPDArchive& ar, uint32_t& count, unsigned short*& buffer) {
  unsigned int n = 0;
  ar >> n;
  if (ar.HasReadError()) return false;
  count = n;
  buffer = nullptr;
  if (n == 0) return true;
  // 64-bit: n + 1 cannot wrap.
  if (!pdobj::Fits(ar, 2ull * n)) return false;
  // A count of 3 needs 6 bytes in the record and takes 8 here; the extra unit stays 0 and is not
  // part of count.
  const uint64_t bytes = 2ull * (static_cast<uint64_t>(n) + 1);
  buffer = static_cast<unsigned short*>(PDAllocMem(static_cast<size_t>(bytes)));
  if (buffer == nullptr) return false;
  std::memset(buffer, 0, static_cast<size_t>(bytes));
  if (!ar.ReadExact(buffer, 2ul * n)) {
    PDFreeMem(buffer);
    buffer = nullptr;
    return false;
  }
  return true;
}

void WriteUnits(CPDArchive& ar, uint32_t count, const unsigned short* units) {
  // A null buffer is written as count 0, which the reader takes as no units to load.
  if (units == nullptr) count = 0;
  ar << static_cast<unsigned int>(count);
  if (count != 0) ar.Write(reinterpret_cast<const unsigned char*>(units), 2ul * count);
}

bool EqualsNoCase(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Decodes unit by unit, joining surrogate pairs, then encodes the code point in one to four bytes.
// A null units gives an empty string, and a 0 unit is encoded like any other rather than ending
// the text.
std::string PDAnnotUnitsToUtf8(const unsigned short* units, unsigned long count) {
  std::string out;
  for (unsigned long i = 0; units != nullptr && i < count; ++i) {
    uint32_t cp = Host(units[i]);
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count) {
      const uint32_t lo = Host(units[i + 1]);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is written
        // below as F0 9F 98 80.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
        ++i;
      } else {
        // The high half alone is replaced. i is not advanced, so the unit after it is decoded on
        // its own in the next round.
        cp = 0xFFFD;
      }
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // Reached by a low half with no high half before it, and by a high half that is the last
      // unit.
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

CPDAnnotText::~CPDAnnotText() {
  PDFreeMem(m_pFontName);
  PDFreeMem(m_pText);
}

// The old buffer is freed first, so units must not be the pointer already held. count leaves out
// any terminator; null with 0 clears the name.
void CPDAnnotText::SetPDAnnotTextFontName(unsigned short* units, unsigned long count) {
  PDFreeMem(m_pFontName);
  m_pFontName = units;
  m_nFontLen = static_cast<uint32_t>(count);
}

void CPDAnnotText::SetPDAnnotTextExtraData(unsigned short* units, unsigned long count) {
  PDFreeMem(m_pText);
  m_pText = units;
  m_nTextLen = static_cast<uint32_t>(count);
}

// Field order is the record layout and has to match WriteCoreData_Early.
bool CPDAnnotText::ReadCoreData_Early(CPDArchive& ar) {
  tagPDAnnotText r{};
  ar >> r.reserved0 >> r.red >> r.green >> r.blue >> r.x >> r.y >> r.ascent >> r.descent >>
      r.height >> r.charSet >> r.leading >> r.reserved1 >> r.reserved3 >> r.weight >> r.style >>
      r.rotation;
  if (ar.HasReadError()) return false;
  uint32_t fontLen = 0, textLen = 0;
  unsigned short* font = nullptr;
  unsigned short* text = nullptr;
  if (!ReadUnits(ar, fontLen, font)) return false;
  if (!ReadUnits(ar, textLen, text)) {
    // The font buffer still belongs to this function here, as nothing has been handed to the
    // object yet.
    PDFreeMem(font);
    return false;
  }
  m_rec = r;
  // A zero length keeps what the object held.
  if (fontLen != 0) SetPDAnnotTextFontName(font, fontLen);
  // From here the object owns the buffers. With a zero length the local pointer is null, so
  // skipping the call leaks nothing.
  if (textLen != 0) SetPDAnnotTextExtraData(text, textLen);
  return true;
}

bool CPDAnnotText::WriteCoreData_Early(CPDArchive& ar) {
  ar << m_rec.reserved0 << m_rec.red << m_rec.green << m_rec.blue << m_rec.x << m_rec.y
     << m_rec.ascent << m_rec.descent << m_rec.height << m_rec.charSet << m_rec.leading
     << m_rec.reserved1 << m_rec.reserved3 << m_rec.weight << m_rec.style << m_rec.rotation;
  WriteUnits(ar, m_nFontLen, m_pFontName);
  WriteUnits(ar, m_nTextLen, m_pText);
  return true;
}

// Draws the text line by line from the anchor and then stores the covered box in m_drawn. Without
// a context it returns early and m_drawn keeps the box of the previous draw.
void CPDAnnotText::Draw(void* target, CPDWbPage*) {
  platform::gfx::Context* c = pdannot::PageContext(target);
  if (c == nullptr) return;
  // The face name: the low bytes of at most 31 units.
  std::string face;
  // The name also ends at the first unit whose low byte is 0, so 0x0100 stops it just as 0 does.
  for (uint32_t i = 0; i < m_nFontLen && i < 31 && m_pFontName != nullptr; ++i) {
    const char ch = static_cast<char>(Host(m_pFontName[i]) & 0xFF);
    if (ch == 0) break;
    face += ch;
  }
  // The whole name must match apart from case; a longer name such as "Segoe UI Bold" is left as it
  // is.
  if (EqualsNoCase(face, "Segoe UI") || EqualsNoCase(face, "Segoe")) face = "Avenir";
  const tagPOINT anchor = pdannot::ConvertTwipToPixel(m_rec.x, m_rec.y);
  // The stored height may be negative, and its size alone counts: -240 becomes 240 twips, which is
  // 16 pixels at zoom 1.
  const long h = std::abs(static_cast<long>(m_rec.height));
  platform::gfx::Font font;
  font.family = face;
  font.size = static_cast<double>(pdannot::ConvertTwipToPixel(h, h).y);
  const platform::gfx::Color colour =
      platform::gfx::Color::FromRgba8(m_rec.red, m_rec.green, m_rec.blue);
  // Rotations other than the four quarter turns draw as rotation 0.
  int r = m_rec.rotation;
  // The rotation is in tenths of a degree, so 900 is a quarter turn. The switches below rely on r
  // being one of these four values, with 2700 as their default case.
  if (r != 0 && r != 900 && r != 1800 && r != 2700) r = 0;

  platform::gfx::TextMeasurer& measurer = platform::gfx::TextMeasurer::Current();
  // These are in pixels and are filled in by drawLine. If no line is drawn, widest and lineHeight
  // stay 0 and the box shrinks to the anchor point.
  long widest = 0, lineHeight = 0, line = 0;
  auto drawLine = [&](const unsigned short* units, unsigned long count) {
    const std::string utf8 = PDAnnotUnitsToUtf8(units, count);
    const platform::gfx::FontMetrics m = measurer.Metrics(font);
    const long width = static_cast<long>(measurer.Width(utf8, font));
    if (width > widest) widest = width;
    lineHeight = static_cast<long>(m.ascent + m.descent + m.leading);
    const double along = static_cast<double>(line * lineHeight) + m.ascent;
    double px = anchor.x, py = anchor.y;
    switch (r) {
      case 0: py += along; break;
      case 900: px += along; break;
      case 1800: py -= along; break;
      default: px -= along; break;
    }
    c->Save();
    pdannot::TranslateForPage(*c);
    c->Translate(px, py);
    c->Rotate((r / 10) * std::numbers::pi / 180.0);
    c->DrawText(utf8, platform::gfx::Point{0, 0}, font, colour);
    c->Restore();
  };
  const unsigned short* start = m_pText;
  unsigned long count = 0;
  // Runs one step past the last unit and treats that step as a 0, so a final line without a 13 is
  // drawn too. For A, B, 13, C the run AB is drawn at i = 2 and C at i = 4.
  for (uint32_t i = 0; m_pText != nullptr && i <= m_nTextLen; ++i) {
    const unsigned short u = i < m_nTextLen ? Host(m_pText[i]) : 0;
    if (u == 13) {
      if (count > 0) drawLine(start, count);
      // The line number goes up even when the run is empty, so blank lines keep their height.
      ++line;
      count = 0;
      start = m_pText + i + 1;
    } else if (u == 0) {
      // A 0 inside the text ends the run but not the line: what follows starts again at the
      // beginning of the same line.
      if (count > 0) drawLine(start, count);
      count = 0;
      start = m_pText + i + 1;
    } else {
      ++count;
    }
  }
  // line + 1 is the number of lines. At zoom 1, a widest line of 100 pixels and two lines of 14
  // give 1500 by 420 twips.
  const tagPOINT size = pdannot::ConvertPixelToTwip(widest, lineHeight * (line + 1));
  const int32_t x = m_rec.x, y = m_rec.y, W = size.x, H = size.y;
  // W runs along the text and H across the lines, so the quarter turns swap them between the axes.
  // The anchor is a different corner of the box in each case: top left for 0, bottom left for 900.
  switch (r) {
    case 0: m_drawn = {x, y, x + W, y + H}; break;
    case 900: m_drawn = {x, y - W, x + H, y}; break;
    case 1800: m_drawn = {x - W, y - H, x, y}; break;
    default: m_drawn = {x - H, y, x, y + W}; break;
  }
}

// Until the first draw m_drawn is all zero, and the result is then just the margin around the
// point (0, 0).
void CPDAnnotText::GetBound(tagPDRect& rect) { rect = pdannot::Widen(m_drawn, kBoundGrow); }

// x and y are device pixels, so the twip bound is converted first. The right and bottom edges do
// not count as hits.
bool CPDAnnotText::HitTest(long x, long y, unsigned long) {
  tagPDRect b{};
  GetBound(b);
  const tagPOINT tl = pdannot::ConvertTwipToPixel(b.left, b.top);
  const tagPOINT br = pdannot::ConvertTwipToPixel(b.right, b.bottom);
  const tagPDRect px{tl.x, tl.y, tl.x + std::abs(br.x - tl.x), tl.y + std::abs(br.y - tl.y)};
  return pdannot::Inside(px, x, y);
}
