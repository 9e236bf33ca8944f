/*
 * Holds what the annotation kinds share: reading a trailing node id, appending the enciphered
 * form, converting between twips and pixels, and registering the makers that create each kind. The
 * conversions read process-wide state, namely the zoom and the current graphic context, so the
 * same input can give another result after either changes. Pen widths and hit tolerances are built
 * on those conversions.
 */
#include "documentshare/zpdf/pdcore/annotation/pd_annotation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "documentshare/zpdf/pdcore/annotation/pd_annot_shapes.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_stroke.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annot_text.h"
#include "documentshare/zpdf/pdcore/annotation/pd_pointer.h"
#include "documentshare/zpdf/pdcore/model/pd_doc.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_encrypted_object.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/context.h"

// A record whose core fills the whole budget has no node id, and the present one is kept. With a
// budget of 24 and a core of 20 bytes, the id is read from the 4 that remain.
void CPDAnnotation::ReadNodeIDAfter(CPDArchive& ar, long start, unsigned long budget) {
  const long used = ar.GetPosition() - start;
  if (used < 0 || static_cast<unsigned long>(used) >= budget) return;
  unsigned int node = m_dwNodeID;
  ar >> node;
  m_dwNodeID = node;
}

bool CPDAnnotation::EncryptToArchive(CPDArchive& ar, unsigned char mode) {
  // The wrapper is made whole in memory first, so a failure leaves the
  // target as it was.
  CPDMemArchive scratch;
  // Callers expect a plain int, so the exception is turned into its code here.
  try {
    CPDEncryptedObject::EncryptToArchive(*this, scratch, mode);
  } catch (const CPDException& e) {
    throw e.GetCode();
  }
  const long size = scratch.GetArchiveSize();
  // An empty wrapper and a write that reports fewer bytes than asked both count as failure.
  if (size <= 0 || ar.Write(scratch.GetBuffer(), static_cast<unsigned long>(size)) != size) {
    throw static_cast<int>(kEncWrapperFailed);
  }
  return true;
}

namespace pdannot {
namespace {
int g_pageRotation = 0;

bool PixelMapped() {
  // With no current context this is false and twips are scaled. Code that makes another context
  // current must put the former one back before converting again.
  const GraphicContext* gc = DvGetCurrentGC();
  return gc != nullptr && gc->GetMapMode() == GraphicContext::kMapPixels;
}

long TwipToPixel(long v) {
  // At zoom 1, 100 twips give 6.67 + 0.5, cut to 7, while -100 gives -6.17, cut to -6.
  return static_cast<long>(std::trunc(static_cast<double>(v) / 15.0 * DvGetZoomFactor() + 0.5));
}
}  // namespace

tagPOINT ConvertTwipToPixel(long x, long y) {
  if (PixelMapped()) return {static_cast<int32_t>(x), static_cast<int32_t>(y)};
  return {static_cast<int32_t>(TwipToPixel(x)), static_cast<int32_t>(TwipToPixel(y))};
}

tagPOINT ConvertPixelToTwip(long x, long y) {
  const double zoom = DvGetZoomFactor();
  return {static_cast<int32_t>(static_cast<double>(x) * 15 / zoom),
          static_cast<int32_t>(static_cast<double>(y) * 15 / zoom)};
}

// The double modulo brings negative angles into 0 to 359 first: -90 becomes 270 and returns 90. A
// nonzero multiple of 360 returns 360, not 0.
int GetReverseDegree(int degrees) {
  if (degrees == 0) return 0;
  const int m = ((degrees % 360) + 360) % 360;
  return 360 - m;
}

int CurrentPageRotation() { return g_pageRotation; }
void SetCurrentPageRotationForTesting(int degrees) { g_pageRotation = degrees; }

int PaletteColorIndex(unsigned long colour) {
  // The position in this table is the result, and CPDPointer::LabelColor picks its light colours
  // by position, so reordering the entries changes label colours.
  static constexpr unsigned long kPalette[16] = {
      0x0000FF, 0x00FF00, 0xFF0000, 0x000080, 0x008000, 0x800000, 0x00FFFF, 0xFF00FF,
      0xFFFF00, 0x008080, 0x800080, 0x808000, 0x808080, 0xC0C0C0, 0x000000, 0xC86D1C,
  };
  for (int i = 0; i < 16; ++i) {
    if (kPalette[i] == (colour & 0xFFFFFF)) return i;
  }
  return -1;
}

platform::gfx::Context* PageContext(void* target) {
  if (target == nullptr) return nullptr;
  // target is the address of a GraphicContext pointer, not the context itself.
  GraphicContext* gc = *static_cast<GraphicContext**>(target);
  return gc != nullptr ? gc->GetCurrentGC() : nullptr;
}

void TranslateForPage(platform::gfx::Context&) {
  // Pages are drawn at the view's origin until the viewer draws them
  // centred.
}

long PenPixels(long width, bool minimum) {
  const tagPOINT p = ConvertTwipToPixel(width, width);
  // At zoom 1 a pen of 5 twips converts to 0 pixels; minimum keeps it visible as 1.
  if (minimum && (p.x == 0 || p.y == 0)) return 1;
  return p.x;
}

int ToleranceT1(long width) {
  return 10 * static_cast<int>(static_cast<double>(PenPixels(width, false)) / 2 + 0.5);
}
// Differs from ToleranceT1 for even pixel widths: a 2 pixel pen gives 10 there and 20 here, while
// 3 pixels give 20 in both.
int ToleranceT2(long width) {
  return 10 * static_cast<int>(static_cast<double>(PenPixels(width, false)) / 2 + 1);
}
int ToleranceT3(long width) {
  return static_cast<int>(static_cast<double>(PenPixels(width, false)) / 2 + 0.5);
}

tagPDRect Widen(const tagPDRect& r, double grow) {
  // Held to the 32-bit range: marks at the far edges of the page space
  // would otherwise overflow.
  auto cut = [](double v) {
    // Clamping happens in double, before the cast, because converting an out-of-range double to an
    // integer is undefined.
    return static_cast<int32_t>(std::clamp(std::trunc(v), double(INT32_MIN), double(INT32_MAX)));
  };
  return {cut(r.left - grow), cut(r.top - grow), cut(r.right + grow), cut(r.bottom + grow)};
}

}  // namespace pdannot

namespace {
// Makes an empty object of the kind; the document and page are part of the maker's signature but
// are not used.
template <class T>
std::unique_ptr<CPDIDObject> Make(CPDDocument&, CPDWbPage*) {
  return std::make_unique<T>();
}
}  // namespace

void PDAnnotRegister() {
  CPDObjectFactory::Register(CPDAnnotLine::kType, Make<CPDAnnotLine>);
  CPDObjectFactory::Register(CPDAnnotRect::kType, Make<CPDAnnotRect>);
  CPDObjectFactory::Register(CPDAnnotEllipse::kType, Make<CPDAnnotEllipse>);
  CPDObjectFactory::Register(CPDAnnotCheckMark::kType, Make<CPDAnnotCheckMark>);
  CPDObjectFactory::Register(CPDAnnotXCheckMark::kType, Make<CPDAnnotXCheckMark>);
  CPDObjectFactory::Register(CPDAnnotFreeHand::kType, Make<CPDAnnotFreeHand>);
  CPDObjectFactory::Register(CPDAnnotHilight::kType, Make<CPDAnnotHilight>);
  CPDObjectFactory::Register(CPDAnnotText::kType, Make<CPDAnnotText>);
  // The pointer is handed to the encrypted wrapper instead of being registered with the factory by
  // type here.
  CPDEncryptedObject::SetPointerMaker(
      []() -> std::unique_ptr<CPDIDObject> { return std::make_unique<CPDPointer>(); });
}
