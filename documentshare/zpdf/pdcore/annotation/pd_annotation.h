// What every annotation kind shares: the node id of the participant who
// drew it, the stored forms (early: header + core record; current: header
// + core record + node id), the enciphered form, and the conversions and
// viewer answers that drawing, bounds and hit tests use.
//
// Records are framed by CPDIDObject: a kind reads and writes only its core
// record, always within the record's bytes. Counts read from a record are
// checked against the bytes left before anything is allocated.
#pragma once

#include <cstdint>

#include "documentshare/include/hmf/kq/pd_rect.h"
#include "documentshare/zpdf/pdcore/model/pd_obj_io.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

namespace platform::gfx {
class Context;
}

class CPDAnnotation : public CPDIDObject {
 public:
  // Failures of EncryptToArchive, thrown as a plain int.
  enum : int {
    kEncWriteFailed = -1,
    kEncEmpty = -2,
    kEncRefused = -3,
    kEncCipherEmpty = -4,
    kEncWrapperFailed = -5,
  };

  unsigned long GetNodeID() const { return m_dwNodeID; }
  void SetNodeID(unsigned long id) { m_dwNodeID = static_cast<uint32_t>(id); }

  // Appends one enciphered wrapper (type 253, this object's id) holding
  // this object's whole record in mode. Throws one of the codes above;
  // the target is untouched then, and the object is never changed.
  bool EncryptToArchive(CPDArchive& ar, unsigned char mode);

 protected:
  CPDAnnotation() = default;

  // Reads the node id after a core record that began at start, when the
  // body (budget bytes) holds more; otherwise the node id stays.
  void ReadNodeIDAfter(CPDArchive& ar, long start, unsigned long budget);

 private:
  uint32_t m_dwNodeID = 0;
};

// The four record operations of a kind, from its ReadCoreData_Early,
// WriteCoreData_Early (both false when the record is refused) and its
// size-field width kSizeWidth.
template <class T>
class CPDAnnotKind : public CPDAnnotation {
 public:
  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;

  bool Do_Read(CPDArchive& ar, CPDDoc&, unsigned long budget, CPDWbPage*) override {
    const long start = ar.GetPosition();
    if (!Self().ReadCoreData_Early(ar)) return false;
    ReadNodeIDAfter(ar, start, budget);
    return true;
  }
  bool Do_Write(CPDArchive& ar, CPDDoc&) override {
    SeekObjectHeader(ar, T::kSizeWidth);
    if (!Self().WriteCoreData_Early(ar)) return false;
    ar << static_cast<unsigned int>(GetNodeID());
    return true;
  }
  bool Do_Read_Early(CPDArchive& ar) override {
    return ReadHeader_Early(ar) != 0 && Self().ReadCoreData_Early(ar);
  }
  bool Do_Write_Early(CPDArchive& ar) override {
    const long start = ar.Tell();
    if (!pdobj::WriteRecord(*this, ar, true, T::kSizeWidth,
                            [&] { return Self().WriteCoreData_Early(ar); })) {
      return false;
    }
    // A record its size field cannot hold would be read back wrong.
    const uint64_t limit = T::kSizeWidth >= 4 ? 0xFFFFFFFFull : (1ull << (8 * T::kSizeWidth)) - 1;
    return static_cast<uint64_t>(ar.Tell() - start) <= limit;
  }

 private:
  T& Self() { return static_cast<T&>(*this); }
};

// The viewer's conversions and answers as annotations use them: the
// process zoom (1 until a view sets one), view extent 1, pages drawn at the
// view's origin, and no current page (rotation 0) unless a test sets one.
namespace pdannot {

// Twips to device pixels: v / 15 x zoom + 0.5, truncated; unchanged when
// the current drawing context works in pixels.
tagPOINT ConvertTwipToPixel(long x, long y);
// Pixels to twips: int(v x 15 / zoom).
tagPOINT ConvertPixelToTwip(long x, long y);
// 0 for 0, else 360 - (degrees mod 360).
int GetReverseDegree(int degrees);
// The current page's rotation in degrees (0, 90, 180 or 270).
int CurrentPageRotation();
void SetCurrentPageRotationForTesting(int degrees);
// Index of a 0x00BBGGRR colour in the viewer palette, -1 when absent.
int PaletteColorIndex(unsigned long colour);

// The drawing context a page hands its objects: target points to the
// page's GraphicContext pointer. Null when there is none.
platform::gfx::Context* PageContext(void* target);
// Moves the context to the page origin when pages are drawn centred.
void TranslateForPage(platform::gfx::Context& context);

// A pen width in pixels: the first component of the converted point
// (w, w); with minimum, 0 in either component becomes 1.
long PenPixels(long width, bool minimum);
// The hit tolerances for a pen width in twips.
int ToleranceT1(long width);
int ToleranceT2(long width);
int ToleranceT3(long width);

// r widened by grow twips on every side, each side cut toward zero.
tagPDRect Widen(const tagPDRect& r, double grow);

// x in [left, right) and y in [top, bottom).
inline bool Inside(const tagPDRect& r, long x, long y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace pdannot

// Registers the annotation kinds (types 64 to 71) with the object factory
// and the pointer's maker with the enciphered wrapper.
void PDAnnotRegister();
