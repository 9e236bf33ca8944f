/*
 * Implements a pointer mark: an arrow whose tip sits at a page position, filled with the record's
 * colour and optionally carrying a short label. The current form stores the label with a byte
 * count, while the early form derives its length from the record size. Drawing sizes the arrow
 * from the label, paints it into a cached bitmap, turns it through a second cached bitmap when the
 * page is rotated, and places the result so that the tip meets the point. It also stores the twip
 * box that the bound is computed from.
 */
#include "documentshare/zpdf/pdcore/annotation/pd_pointer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_text.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/text_measurer.h"

namespace {

using platform::gfx::BitmapContext;
using platform::gfx::Color;
using platform::gfx::Context;
using platform::gfx::Point;
using GRect = platform::gfx::Rect;

constexpr double kBoundGrow = 226.7716535432;  // 4 mm in twips
constexpr unsigned long kMaxLabelUnits = 12;

platform::gfx::Font LabelFont() {
  platform::gfx::Font font;
  font.family = "Times New Roman";
  font.size = 12;
  font.bold = true;
  return font;
}

// Makes the bitmap's user space bottom-left, y up.
void FlipToBottomUp(BitmapContext& image) {
  image.Translate(0, image.height());
  image.Scale(1, -1);
}

}  // namespace

CPDPointer::~CPDPointer() { PDFreeMem(m_pLabel); }

// Takes ownership of units, which must come from PDAllocMem, and frees the old label first. count
// is in units, not bytes.
void CPDPointer::SetPDPointerTextData(unsigned short* units, unsigned long count) {
  PDFreeMem(m_pLabel);
  m_pLabel = units;
  m_nLabelLen = static_cast<uint32_t>(count);
}

// colour is 0x00BBGGRR: 0x123456 sets red 0x56, green 0x34 and blue 0x12.
void CPDPointer::SetPointerColor(unsigned long colour) {
  m_rec.red = static_cast<unsigned char>(colour & 0xFF);
  m_rec.green = static_cast<unsigned char>((colour >> 8) & 0xFF);
  m_rec.blue = static_cast<unsigned char>((colour >> 16) & 0xFF);
}

bool CPDPointer::ReadCoreData_Early(CPDArchive& ar) {
  tagPDPointer r{};
  ar >> r.red >> r.green >> r.blue >> r.x >> r.y >> r.shapeID;
  if (ar.HasReadError()) return false;
  m_rec = r;
  return true;
}

bool CPDPointer::WriteCoreData_Early(CPDArchive& ar) {
  ar << m_rec.red << m_rec.green << m_rec.blue << m_rec.x << m_rec.y << m_rec.shapeID;
  return true;
}

// Replaces the label with the next bytes of the record. A length that does not fit is refused
// before the old label is dropped; a length of 0 clears it.
bool CPDPointer::ReadLabel(CPDArchive& ar, unsigned long bytes) {
  // The bytes must be in the record before anything is allocated; 64-bit,
  // so bytes + 2 cannot wrap.
  if (!pdobj::Fits(ar, bytes)) return false;
  SetPDPointerTextData(nullptr, 0);
  if (bytes == 0) return true;
  const uint64_t room = static_cast<uint64_t>(bytes) + 2;
  auto* block = static_cast<unsigned short*>(PDAllocMem(static_cast<size_t>(room)));
  if (block == nullptr) {
    // Without memory the pointer simply has no label. The bytes are still skipped, so that the
    // node id after them is read from the right place.
    ar.SetPosition(ar.GetPosition() + static_cast<long>(bytes));
    return true;
  }
  std::memset(block, 0, static_cast<size_t>(room));
  if (!ar.ReadExact(block, bytes)) {
    PDFreeMem(block);
    return false;
  }
  // An odd length loses its last byte: 7 bytes are consumed but give 3 units.
  SetPDPointerTextData(block, bytes / 2);
  return true;
}

bool CPDPointer::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long budget, CPDWbPage*) {
  const long start = ar.GetPosition();
  if (!ReadCoreData_Early(ar)) return false;
  unsigned int bytes = 0;
  ar >> bytes;
  if (ar.HasReadError() || !ReadLabel(ar, bytes)) return false;
  ReadNodeIDAfter(ar, start, budget);
  return true;
}

bool CPDPointer::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, kSizeWidth);
  WriteCoreData_Early(ar);
  const uint32_t units = m_pLabel != nullptr ? m_nLabelLen : 0;
  // The count is in bytes, as Do_Read expects: a label of 5 units is stored as 10.
  ar << static_cast<unsigned int>(2 * units);
  if (units != 0) ar.Write(reinterpret_cast<const unsigned char*>(m_pLabel), 2ul * units);
  ar << static_cast<unsigned int>(GetNodeID());
  return true;
}

// This form has no label length and no node id. Whatever the header's size leaves after the header
// and core is the label, so used is measured from before the header.
bool CPDPointer::Do_Read_Early(CPDArchive& ar) {
  const long start = ar.GetPosition();
  if (ReadHeader_Early(ar) == 0 || !ReadCoreData_Early(ar)) return false;
  const long used = ar.GetPosition() - start;
  // A header size below what was read names no label.
  if (static_cast<unsigned long>(used) > GetObjectSize()) return false;
  const unsigned long bytes = GetObjectSize() - static_cast<unsigned long>(used);
  if (bytes == 0) return true;
  return ReadLabel(ar, bytes);
}

bool CPDPointer::Do_Write_Early(CPDArchive& ar) {
  const long start = ar.Tell();
  const bool ok = pdobj::WriteRecord(*this, ar, true, kSizeWidth, [&] {
    WriteCoreData_Early(ar);
    // The label goes out without a count, because Do_Read_Early works its length out from the
    // record size.
    if (m_pLabel != nullptr && m_nLabelLen != 0) {
      ar.Write(reinterpret_cast<const unsigned char*>(m_pLabel), 2ul * m_nLabelLen);
    }
    return true;
  });
  // The record, header included, must fit a 16-bit size. The check follows the write, so on false
  // the archive may already hold the bytes.
  return ok && ar.Tell() - start <= 0xFFFF;
}

std::string CPDPointer::LabelText() const {
  if (m_pLabel == nullptr) return {};
  if (m_nLabelLen <= kMaxLabelUnits) return PDAnnotUnitsToUtf8(m_pLabel, m_nLabelLen);
  // The cut is made in units: 13 units become the first 12 and three dots. A surrogate pair split
  // by the cut shows as U+FFFD.
  return PDAnnotUnitsToUtf8(m_pLabel, kMaxLabelUnits) + "...";
}

Color CPDPointer::LabelColor(unsigned char r, unsigned char g, unsigned char b) {
  // Yellow (255, 255, 0) packs to 0x00FFFF, palette index 6, and gets a black label. A colour
  // outside the palette gives -1 and so a white one.
  const int index = pdannot::PaletteColorIndex(r | (g << 8) | (b << 16));
  const bool light = index == 1 || index == 6 || index == 7 || index == 8 || index == 13;
  return light ? Color::Black() : Color::White();
}

// Computes the pixel size of the unrotated arrow and the baseline start of its label. A text 60
// wide and 14 high gives W = 100, H = 27, labelX = 13 and labelY = 6.5 - 3 + 14, cut to 17.
void CPDPointer::CalcPointerSize(long& W, long& H, long& labelX, long& labelY) {
  if (m_pLabel == nullptr) {
    W = 36, H = 25, labelX = 0, labelY = 0;
    return;
  }
  platform::gfx::TextMeasurer& m = platform::gfx::TextMeasurer::Current();
  const platform::gfx::Font font = LabelFont();
  const double w = m.Width(LabelText(), font);
  const double h = m.Metrics(font).line_height();
  // The 40 extra pixels cover the 13 before the text and the head behind it. The shaft ends at W -
  // 14, so the text stops about 13 pixels short of the head.
  W = static_cast<long>(w + 40);
  H = static_cast<long>(std::max(h, 25.0) + 2);
  labelX = 13;
  labelY = static_cast<long>((H - h) / 2 - 3 + h);
}

// Fills the outline of an arrow pointing right with the fill colour already set on the context.
// For 36 by 25 the tip is at (35, 12), the shaft spans y 6 to 18 and the head starts at x = 22.
void CPDPointer::DrawPointerArrow(GraphicContext* gc, int W, int H) {
  Context* c = gc != nullptr ? gc->GetCurrentGC() : nullptr;
  if (c == nullptr) return;
  const double w = W - 1, h = H - 1, mid = (H - 1) / 2;
  c->BeginPath();
  c->MoveTo(Point{w, mid});
  c->LineTo(Point{w - 11, 1});
  c->LineTo(Point{w - 13, 1});
  c->LineTo(Point{w - 13, 6});
  c->LineTo(Point{0, 6});
  c->LineTo(Point{0, h - 6});
  c->LineTo(Point{w - 13, h - 6});
  c->LineTo(Point{w - 13, h - 1});
  c->LineTo(Point{w - 11, h - 1});
  c->LineTo(Point{w, mid});
  c->ClosePath();
  c->FillPath();
}

// Replaces the cached bitmap. The member keeps ownership, so the returned pointer is good until
// the next call; a size that is not positive gives null.
BitmapContext* CPDPointer::createGWBuffer(int W, int H) {
  m_image.reset(W > 0 && H > 0 ? CreateGCBitmap(nullptr, W, H) : nullptr);
  return m_image.get();
}

BitmapContext* CPDPointer::createGWRotateBuffer(int W, int H) {
  m_turned.reset(W > 0 && H > 0 ? CreateGCBitmap(nullptr, W, H) : nullptr);
  return m_turned.get();
}

// Paints the arrow upright into m_image, then places it directly or by way of m_turned. The page
// position is converted to pixels first, while the page's own context is still current.
void CPDPointer::Draw(void* target, CPDWbPage*) {
  Context* page = pdannot::PageContext(target);
  if (page == nullptr) return;
  GraphicContext* pageGC = *static_cast<GraphicContext**>(target);
  const tagPOINT P = pdannot::ConvertTwipToPixel(m_rec.x, m_rec.y);
  const int R = pdannot::GetReverseDegree(pdannot::CurrentPageRotation());
  // Draws when the low six bits of shapeID are 0; higher bits do not matter. Otherwise m_drawn
  // keeps its earlier value.
  if ((m_rec.shapeID & 0x3F) != 0) return;

  long W = 0, H = 0, labelX = 0, labelY = 0;
  CalcPointerSize(W, H, labelX, labelY);
  const tagPOINT t = pdannot::ConvertPixelToTwip(W, H);
  const int32_t Wt = t.x, Ht = t.y;
  int32_t left, top;
  if (R == 90 || R == 270) {
    left = m_rec.x - Wt / 2;
    top = m_rec.y - Ht;
  } else {
    left = m_rec.x - Wt;
    top = m_rec.y - Ht / 2;
  }
  // Stored before the bitmaps are made, so the bound is updated even if one of them cannot be
  // created.
  m_drawn = {left, top, left + Wt, top + Ht};

  // A bitmap of the right size is reused, which spares an allocation while the label keeps its
  // size.
  BitmapContext* image = m_image && m_image->width() == W && m_image->height() == H
                             ? m_image.get()
                             : createGWBuffer(static_cast<int>(W), static_cast<int>(H));
  if (image == nullptr) return;
  {
    // work lives just inside these braces, so it is gone before the page's context is made current
    // again below.
    GraphicContext work(image, PDFloatRect{0, 0, static_cast<float>(W), static_cast<float>(H)}, 0);
    image->Save();
    // A reused bitmap still holds the previous arrow. Clearing makes it transparent, so the page
    // shows through around the new one.
    image->SetBlendMode(platform::gfx::BlendMode::kClear);
    image->FillRect(GRect(0, 0, W, H));
    image->SetBlendMode(platform::gfx::BlendMode::kNormal);
    const Color colour = Color::FromRgba8(m_rec.red, m_rec.green, m_rec.blue);
    image->SetFillColor(colour);
    image->SetStrokeColor(colour);
    DrawPointerArrow(&work, static_cast<int>(W), static_cast<int>(H));
    const Color label = LabelColor(m_rec.red, m_rec.green, m_rec.blue);
    image->SetFillColor(label);
    image->SetStrokeColor(label);
    const std::string text = LabelText();
    if (!text.empty()) {
      image->DrawText(text, Point{static_cast<double>(labelX), static_cast<double>(labelY)},
                      LabelFont(), label);
    }
    image->Restore();
  }
  // The work context left no current context: the page's comes back.
  if (pageGC != nullptr) pageGC->SetCurrentGC();

  const platform::gfx::RetainedImage snapshot = image->Snapshot();
  // Draws an image on the page with its top left corner at (x, y), leaving the page's state as it
  // was.
  auto put = [&](const platform::gfx::RetainedImage& img, double x, double y, double w, double h) {
    page->Save();
    pdannot::TranslateForPage(*page);
    page->DrawImage(GRect(x, y, w, h), img);
    page->Restore();
  };
  if (R == 0) {
    // The tip is the middle of the right edge, so the image lies to the left of P and is centred
    // on it vertically.
    put(snapshot, P.x - W, P.y - H / 2, static_cast<double>(W), static_cast<double>(H));
    return;
  }
  // A quarter turn swaps the sides: a 36 by 25 arrow needs a bitmap of 25 by 36.
  const long tw = (R == 90 || R == 270) ? H : W;
  const long th = (R == 90 || R == 270) ? W : H;
  BitmapContext* turned = m_turned && m_turned->width() == tw && m_turned->height() == th
                              ? m_turned.get()
                              : createGWRotateBuffer(static_cast<int>(tw), static_cast<int>(th));
  if (turned == nullptr) return;
  turned->Save();
  turned->SetBlendMode(platform::gfx::BlendMode::kClear);
  turned->FillRect(GRect(0, 0, tw, th));
  turned->SetBlendMode(platform::gfx::BlendMode::kNormal);
  // In a y-up space, where an image drawn through the transform keeps its
  // top row on top: turn clockwise on the device by R and move the result
  // back into the turned bitmap.
  FlipToBottomUp(*turned);
  double x = 0, y = 0;
  // x and y place the turned image so that its tip stays on P. The translation brings the rotated
  // image back inside the bitmap, which rotation about the origin would otherwise leave.
  switch (R) {
    case 90:
      x = P.x - H / 2, y = P.y - W;
      // A point (u, v) goes to (v, W - u), so the tip (W, H / 2) lands at (H / 2, 0), the middle
      // of the bottom edge. That is why y above is P.y - W.
      turned->Translate(0, W);
      turned->Rotate(-std::numbers::pi / 2);
      break;
    case 180:
      x = P.x, y = P.y - H / 2;
      // The tip goes to (0, H / 2), the left edge, so the image starts at P.x.
      turned->Translate(W, H);
      turned->Rotate(std::numbers::pi);
      break;
    default:
      x = P.x - H / 2, y = P.y;
      // The 270 case: (u, v) goes to (H - v, u), which puts the tip in the middle of the top edge,
      // at P.y.
      turned->Translate(H, 0);
      turned->Rotate(std::numbers::pi / 2);
      break;
  }
  platform::gfx::ImageDraw how;
  how.follow_transform = true;
  turned->DrawImage(GRect(0, 0, W, H), snapshot, how);
  turned->Restore();
  put(turned->Snapshot(), x, y, static_cast<double>(tw), static_cast<double>(th));
}

// Uses the box of the last draw, so a newly read position does not move the bound until the
// pointer is drawn again.
void CPDPointer::GetBound(tagPDRect& rect) { rect = pdannot::Widen(m_drawn, kBoundGrow); }
