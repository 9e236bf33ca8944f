// The shape's private format copies while it animates: colours, grey
// scale, transparency, parts switched off and on, line width, the formats
// of its own. The page's format objects are never written to.
#include <algorithm>
#include <cmath>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_fill_format.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_line_format.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_shadow_format.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"

namespace {

// Stands in m_rec for a format the shape made for itself. StoredRecord puts the replaced id back,
// so this value doesn't leave through that copy.
constexpr uint32_t kOwnFormatID = 0xFFFFFFFEu;
constexpr tagPDColor kNewFillColor{187, 224, 227};

// Payload offsets of the fill kinds' colours.
enum : unsigned char { kColorFill = 1, kPatternFill = 2, kGradient = 3, kGradientEx = 9, kPictureEx = 12,
                       kPatternEx = 11, kXmlGradient = 13, kXmlPicture = 14 };

bool SameColor(const tagPDColor& a, const tagPDColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Where a fill kind keeps its first (fore) and second (back) colours, -1
// for none. A gradient in mode 1 has no second colour.
int FillForeAt(const tagPDFillFormat& r) {
  switch (r.fillType) {
    case kColorFill:
      return 0;
    case kPatternFill:
    case kPatternEx:
      return 1;
    // The first payload byte is the gradient's mode. Modes 1 and 2 keep a fore colour at bytes 3
    // to 5; other modes have none to offer.
    case kGradient:
      return r.payload[0] == 1 || r.payload[0] == 2 ? 3 : -1;
    case kGradientEx:
      // The same layout as kGradient, one byte further on.
      return r.payload[0] == 1 || r.payload[0] == 2 ? 4 : -1;
    default:
      return -1;
  }
}

// A colour takes three bytes, so the back colour directly follows the fore colour: 1 and 4 for
// patterns, 3 and 6 or 4 and 7 for gradients.
int FillBackAt(const tagPDFillFormat& r) {
  switch (r.fillType) {
    case kPatternFill:
    case kPatternEx:
      return 4;
    case kGradient:
      return r.payload[0] == 2 ? 6 : -1;
    case kGradientEx:
      return r.payload[0] == 2 ? 7 : -1;
    default:
      return -1;
  }
}

// Lets ResetColor send a back colour to the fore position, as FillBackAt answers -1 for these
// gradients.
bool IsGradientMode1(const tagPDFillFormat& r) {
  return (r.fillType == kGradient || r.fillType == kGradientEx) && r.payload[0] == 1;
}

// The first stop of an XML gradient, when it has one.
const tagPDGradientStop* FirstStop(const tagPDFillFormat& r) {
  if (r.fillType != kXmlGradient || r.stops == nullptr || r.stops->empty()) return nullptr;
  return &r.stops->front();
}

// The offset depends on the line's fillKind: 0 for kind 1, and 1 or 4 for the two colours of kind
// 2.
tagPDColor LineColor(const tagPDStrokeLineFormat& r, int at) {
  return {r.colorData[at], r.colorData[at + 1], r.colorData[at + 2]};
}

void SetLineColor(tagPDStrokeLineFormat& r, int at, const tagPDColor& c) {
  r.colorData[at] = c.red;
  r.colorData[at + 1] = c.green;
  r.colorData[at + 2] = c.blue;
}

}  // namespace

// ---- restore ---------------------------------------------------------------------

void CPDShape::RestoreFillFormat() { m_fill.RestoreToOriginal(); }
void CPDShape::RestoreLineFormat() { m_line.RestoreToOriginal(); }
void CPDShape::RestoreShadowFormat() { m_shadow.RestoreToOriginal(); }
void CPDShape::RestoreThreeDFormat() { m_threeD.RestoreToOriginal(); }

void CPDShape::ResetLineFormat(tagPDStrokeLineFormat&, uint8_t) {
  if (GetCPDStrokeLineFormat(nullptr) != nullptr) m_line.MakePrivate();
}

void CPDShape::ScaleFill(float, float) {
  if (GetCPDFillFormat(nullptr) != nullptr) m_fill.MakePrivate();
}

// The width grows by the square root of the area factor: 100 scaled by 4 and 1 gives 200, and by 2
// and 0.5 stays 100. The absolute value keeps the root defined when one factor is negative.
void CPDShape::ScaleLine(float sx, float sy) {
  if (GetCPDStrokeLineFormat(nullptr) == nullptr) return;
  CPDStrokeLineFormat* line = m_line.MakePrivate();
  CPDStrokeLineFormat* original = m_line.page;
  // A line made by NewLineFormat has no page format to measure from, so its width is left alone.
  if (line == nullptr || original == nullptr) return;
  // Always from the stored width, so repeated scaling does not compound.
  const float w = static_cast<float>(original->GetPDStrokeLineFormatStru().width) * std::sqrt(std::fabs(sx * sy));
  int32_t width = PDRound<int32_t>(w);
  // A width that rounds to zero becomes 15, the same width NewLineFormat starts with.
  if (width == 0) width = 15;
  // Clamped before the cast, because the field has 16 bits: 70000 ends as 65535 instead of
  // wrapping to 4464.
  line->GetPDStrokeLineFormatStru().width = static_cast<uint16_t>(std::clamp<int32_t>(width, 0, 0xFFFF));
}

// Each bit of fields copies one member, and the rest keep their current values: 0x0C moves the
// shadow on both axes but leaves its type and colour.
void CPDShape::ResetShadowFormat(tagPDShadowFormat& format, uint8_t fields) {
  if (GetCPDShadowFormat(nullptr) == nullptr) return;
  CPDShadowFormat* shadow = m_shadow.MakePrivate();
  if (shadow == nullptr) return;
  tagPDShadowFormat& r = shadow->GetShadowFormatStru();
  if ((fields & 0x01) != 0) r.shadowType = format.shadowType;
  if ((fields & 0x02) != 0) r.color = format.color;
  if ((fields & 0x04) != 0) r.offsetX = format.offsetX;
  if ((fields & 0x08) != 0) r.offsetY = format.offsetY;
  if ((fields & 0x10) != 0) r.transparency = format.transparency;
}

// Hands out a copy, so changes to it don't reach the shape. A shape without a shadow gives a
// zeroed record.
tagPDShadowFormat CPDShape::GetCurShadowFormat() {
  CPDShadowFormat* shadow = GetCPDShadowFormat(nullptr);
  return shadow != nullptr ? shadow->GetShadowFormatStru() : tagPDShadowFormat{};
}

// ---- own formats -----------------------------------------------------------------

void CPDShape::NewFillFormat() {
  // Leaves an existing format alone, and the m_own flag keeps a second call from saving
  // kOwnFormatID as if it were the replaced id.
  if (GetCPDFillFormat(nullptr) != nullptr || m_own[kPartFill - 1] != 0) return;
  auto* f = new CPDFillFormat;
  f->SetPDDocument(GetPDDocument());
  tagPDFillFormat r;
  r.fillType = kColorFill;
  r.SetColor(0, kNewFillColor);
  // In a solid fill the colour fills bytes 0 to 2, and byte 3 is the one GetCurTransparency reads
  // and ResetTransparency writes.
  r.payload[3] = 100;
  f->SetPDFillFormatStru(r);
  m_fill.Restore();
  m_fill.current = f;
  // With no page format behind it, current differs from page, which is how FaceOn recognises a
  // format it may change.
  m_fill.page = nullptr;
  // The old id has to be saved before the next line overwrites it; StoredRecord needs it.
  m_ownReplacedID[kPartFill - 1] = m_rec.fillID;
  m_rec.fillID = kOwnFormatID;
  m_own[kPartFill - 1] = 1;
}

// The same steps as NewFillFormat, for a black solid line: the colour bytes stay zero from the
// initialisation, and byte 3 is set to 100.
void CPDShape::NewLineFormat() {
  if (GetCPDStrokeLineFormat(nullptr) != nullptr || m_own[kPartLine - 1] != 0) return;
  auto* l = new CPDStrokeLineFormat;
  l->SetPDDocument(GetPDDocument());
  tagPDStrokeLineFormat r{};
  r.fillKind = 1;
  r.dashStyle = 1;
  r.lineStyle = 1;
  r.width = 15;
  r.colorData[3] = 100;
  l->SetPDStrokeLineFormatStru(r);
  m_line.Restore();
  m_line.current = l;
  m_line.page = nullptr;
  m_ownReplacedID[kPartLine - 1] = m_rec.lineID;
  m_rec.lineID = kOwnFormatID;
  m_own[kPartLine - 1] = 1;
}

void CPDShape::NewShadowFormat() {
  if (GetCPDShadowFormat(nullptr) != nullptr || m_own[kPartShadow - 1] != 0) return;
  auto* s = new CPDShadowFormat;
  s->SetPDDocument(GetPDDocument());
  tagPDShadowFormat r{};
  r.shadowType = 1;
  r.transparency = 100;
  r.color = {128, 128, 128};
  s->SetShadowFormatStru(r);
  m_shadow.Restore();
  m_shadow.current = s;
  m_shadow.page = nullptr;
  // Shadow and 3-D share one stored id: keep the first one replaced.
  if (m_own[kPartThreeD - 1] == 0) m_ownReplacedID[kPartShadow - 1] = m_rec.shadowID;
  m_rec.shadowID = kOwnFormatID;
  m_own[kPartShadow - 1] = 1;
}

void CPDShape::NewThreeDFormat() {
  if (GetCPDThreeDFormat(nullptr) != nullptr || m_own[kPartThreeD - 1] != 0) return;
  auto* t = new CPDThreeDFormat;
  t->SetPDDocument(GetPDDocument());
  tagPDThreeDFormat r{};
  r.style = 1;
  const unsigned char styles[5] = {1, 2, 1, 1, 1};
  std::copy(std::begin(styles), std::end(styles), r.styleBytes);
  r.color = kNewFillColor;
  t->SetPDThreeDFormatStru(r);
  m_threeD.Restore();
  m_threeD.current = t;
  m_threeD.page = nullptr;
  // Saved in the shadow's entry, not in one for 3-D, because StoredRecord looks there for both
  // parts.
  if (m_own[kPartShadow - 1] == 0) m_ownReplacedID[kPartShadow - 1] = m_rec.shadowID;
  m_rec.shadowID = kOwnFormatID;
  m_own[kPartThreeD - 1] = 1;
}

// The record as it was before the shape made formats of its own. It works on a copy, so m_rec
// keeps pointing at the own formats while they are in use.
tagPDShape CPDShape::StoredRecord() const {
  tagPDShape r = m_rec;
  if (m_own[kPartFill - 1] != 0) r.fillID = m_ownReplacedID[kPartFill - 1];
  if (m_own[kPartLine - 1] != 0) r.lineID = m_ownReplacedID[kPartLine - 1];
  if (m_own[kPartShadow - 1] != 0 || m_own[kPartThreeD - 1] != 0) r.shadowID = m_ownReplacedID[kPartShadow - 1];
  return r;
}

// ---- faces -------------------------------------------------------------------------

void CPDShape::FaceOff(uint8_t part, tagPDAnimObject*) {
  // A part is switched off by setting its kind byte to zero in the private copy. The old kind goes
  // to m_savedKind, where parts count from 1. A second call finds zero and skips the save, so the
  // remembered kind survives.
  auto off = [&](auto* format, unsigned char& kind) {
    if (format == nullptr) return;
    if (kind != 0) {
      m_savedKind[part - 1] = kind;
      kind = 0;
    }
  };
  switch (part) {
    case kPartFill:
      if (GetCPDFillFormat(nullptr) == nullptr) return;
      if (CPDFillFormat* f = m_fill.MakePrivate()) off(f, f->GetPDFillFormatStru().fillType);
      break;
    case kPartLine:
      if (GetCPDStrokeLineFormat(nullptr) == nullptr) return;
      if (CPDStrokeLineFormat* l = m_line.MakePrivate()) off(l, l->GetPDStrokeLineFormatStru().fillKind);
      break;
    case kPartShadow:
      if (GetCPDShadowFormat(nullptr) == nullptr) return;
      if (CPDShadowFormat* s = m_shadow.MakePrivate()) off(s, s->GetShadowFormatStru().shadowType);
      break;
    case kPartThreeD:
      if (GetCPDThreeDFormat(nullptr) == nullptr) return;
      if (CPDThreeDFormat* t = m_threeD.MakePrivate()) off(t, t->GetPDThreeDFormatStru().style);
      break;
    default:
      break;
  }
}

void CPDShape::FaceOn(uint8_t part, tagPDAnimObject*) {
  // Undoes FaceOff: a fill of kind 3 was saved as 3 and set to 0, and gets its 3 back here. A
  // format still shared with the page is not touched, and a kind that isn't zero stays as it is.
  auto on = [&](auto& slot, unsigned char* kind) {
    if (slot.current == nullptr || slot.current == slot.page || kind == nullptr) return;
    if (*kind == 0) *kind = m_savedKind[part - 1];
  };
  switch (part) {
    case kPartFill:
      // A part the shape never had is created first. Its kind is already set, so the following
      // call leaves it unchanged.
      if (GetCPDFillFormat(nullptr) == nullptr) NewFillFormat();
      on(m_fill, m_fill.current != nullptr ? &m_fill.current->GetPDFillFormatStru().fillType : nullptr);
      break;
    case kPartLine:
      if (GetCPDStrokeLineFormat(nullptr) == nullptr) NewLineFormat();
      on(m_line, m_line.current != nullptr ? &m_line.current->GetPDStrokeLineFormatStru().fillKind : nullptr);
      break;
    case kPartShadow:
      if (GetCPDShadowFormat(nullptr) == nullptr) NewShadowFormat();
      on(m_shadow, m_shadow.current != nullptr ? &m_shadow.current->GetShadowFormatStru().shadowType : nullptr);
      break;
    case kPartThreeD:
      if (GetCPDThreeDFormat(nullptr) == nullptr) NewThreeDFormat();
      on(m_threeD, m_threeD.current != nullptr ? &m_threeD.current->GetPDThreeDFormatStru().style : nullptr);
      break;
    default:
      break;
  }
}

// A part counts as on when it has a format and that format's kind isn't zero, which is the byte
// FaceOff and FaceOn switch.
uint8_t CPDShape::GetFace(uint8_t part, tagPDAnimObject*) {
  switch (part) {
    case kPartFill: {
      CPDFillFormat* f = GetCPDFillFormat(nullptr);
      return f != nullptr && f->GetPDFillFormatStru().fillType != 0 ? 1 : 0;
    }
    case kPartLine: {
      CPDStrokeLineFormat* l = GetCPDStrokeLineFormat(nullptr);
      return l != nullptr && l->GetPDStrokeLineFormatStru().fillKind != 0 ? 1 : 0;
    }
    case kPartShadow: {
      CPDShadowFormat* s = GetCPDShadowFormat(nullptr);
      return s != nullptr && s->GetShadowFormatStru().shadowType != 0 ? 1 : 0;
    }
    case kPartThreeD: {
      CPDThreeDFormat* t = GetCPDThreeDFormat(nullptr);
      return t != nullptr && t->GetPDThreeDFormatStru().style != 0 ? 1 : 0;
    }
    default:
      return 0;
  }
}

void CPDShape::FaceOffAttribute(uint8_t part, uint8_t on, tagPDAnimObject* anim) {
  if (on != 0) {
    FaceOn(part, anim);
  } else {
    FaceOff(part, anim);
  }
}

// ---- transparency ----------------------------------------------------------------------

void CPDShape::ResetTransparency(uint8_t value, uint8_t parts, tagPDAnimObject*) {
  if ((parts & kTransFill) != 0 && GetCPDFillFormat(nullptr) != nullptr) {
    if (CPDFillFormat* f = m_fill.MakePrivate()) {
      tagPDFillFormat& r = f->GetPDFillFormatStru();
      // Byte 3 has this meaning in a solid fill; in a gradient of kind 3 it is the start of the
      // fore colour. The kind therefore changes together with the value.
      r.fillType = kColorFill;
      r.payload[3] = value;
    }
  }
  if ((parts & kTransLine) != 0 && GetCPDStrokeLineFormat(nullptr) != nullptr) {
    if (CPDStrokeLineFormat* l = m_line.MakePrivate()) {
      tagPDStrokeLineFormat& r = l->GetPDStrokeLineFormatStru();
      // For the same reason as with the fill: in a line of kind 2, byte 3 is part of the first
      // colour.
      r.fillKind = 1;
      r.colorData[3] = value;
    }
  }
}

// The fill answers first. The line is asked when the fill isn't requested or the shape has none,
// so with both bits set a shape with a fill reports only the fill's value.
uint8_t CPDShape::GetCurTransparency(uint8_t parts, tagPDAnimObject*) {
  if ((parts & kTransFill) != 0) {
    if (CPDFillFormat* f = GetCPDFillFormat(nullptr)) {
      const tagPDFillFormat& r = f->GetPDFillFormatStru();
      switch (r.fillType) {
        case kColorFill:
          return r.payload[3];
        case 10:
        case kPatternEx:
          // The position differs by kind. For the pattern it is the byte after its two colours at
          // 1 and 4; for kGradientEx, with colours at 4 and 7, it is byte 10.
          return r.payload[7];
        case kGradientEx:
          return r.payload[10];
        case kPictureEx:
          return r.payload[14];
        default:
          return 0;
      }
    }
  }
  if ((parts & kTransLine) != 0) {
    if (CPDStrokeLineFormat* l = GetCPDStrokeLineFormat(nullptr)) {
      const tagPDStrokeLineFormat& r = l->GetPDStrokeLineFormatStru();
      return r.fillKind == 1 ? r.colorData[3] : 0;
    }
  }
  // Reached when none of the requested parts has a format.
  return 100;
}

// ---- grey scale -------------------------------------------------------------------------

void CPDShape::GrayScaleFill(uint8_t restore) {
  // A nonzero restore goes back to the original format and skips the conversion altogether.
  if (restore != 0) {
    RestoreFillFormat();
    return;
  }
  if (GetCPDFillFormat(nullptr) == nullptr) return;
  CPDFillFormat* f = m_fill.MakePrivate();
  if (f == nullptr) return;
  tagPDFillFormat& r = f->GetPDFillFormatStru();
  switch (r.fillType) {
    case kColorFill:
      r.SetColor(0, GrayScaleColor(r.GetColor(0)));
      break;
    case kPatternFill:
      // A pattern is drawn from two colours, so both are converted.
      r.SetColor(1, GrayScaleColor(r.GetColor(1)));
      r.SetColor(4, GrayScaleColor(r.GetColor(4)));
      break;
    case kPictureEx:
      // Picture fills are switched through a payload byte, not through a colour.
      r.payload[8] = 0x12;
      break;
    case kXmlPicture:
      r.payload[32] = 2;
      break;
    // Gradients and the remaining kinds pass through unchanged.
    default:
      break;
  }
}

void CPDShape::GrayScaleLine(uint8_t restore) {
  if (restore != 0) {
    RestoreLineFormat();
    return;
  }
  if (GetCPDStrokeLineFormat(nullptr) == nullptr) return;
  CPDStrokeLineFormat* l = m_line.MakePrivate();
  if (l == nullptr) return;
  tagPDStrokeLineFormat& r = l->GetPDStrokeLineFormatStru();
  // Kind 1 has one colour at byte 0, kind 2 has two at bytes 1 and 4; other kinds hold none that
  // is converted here.
  if (r.fillKind == 1) {
    SetLineColor(r, 0, GrayScaleColor(LineColor(r, 0)));
  } else if (r.fillKind == 2) {
    SetLineColor(r, 1, GrayScaleColor(LineColor(r, 1)));
    SetLineColor(r, 4, GrayScaleColor(LineColor(r, 4)));
  }
}

// Treats the parts in turn with the same flag. Shapes of type 13 also have their picture attribute
// switched, to 2 for grey and back to 0 on restore.
void CPDShape::OnGrayScale(uint8_t restore) {
  GrayScaleLine(restore);
  GrayScaleFill(restore);
  GrayScaleShadow(restore);
  GrayScale3D(restore);
  if (m_rec.shapeType == 13) ResetPictureAtrr(restore != 0 ? 0 : 2, 0x08);
}

// ---- colours ----------------------------------------------------------------------------

void CPDShape::ResetColor(tagPDColor* colours, uint32_t count, uint32_t& index, uint16_t which, tagPDAnimObject*) {
  // On return, index tells how many entries of a longer list were used; with a single colour it
  // stays 0.
  index = 0;
  if (colours == nullptr || count == 0) return;
  bool exhausted = false;
  // The entry for the next slot that takes one, or null once the list is
  // used up (a short list is outside the contract: the rest is left).
  auto take = [&]() -> const tagPDColor* {
    if (exhausted) return nullptr;
    // A single colour serves all requested slots. With a longer list, each slot the shape really
    // has takes the next entry: fill, line and shadow requested on a shape without a line give
    // entry 0 to the fill and entry 1 to the shadow.
    if (count == 1) return &colours[0];
    if (index >= count) {
      exhausted = true;
      return nullptr;
    }
    return &colours[index];
  };
  auto advance = [&] {
    if (count > 1) ++index;
  };

  if ((which & kSlotFill) != 0 && GetCPDFillFormat(nullptr) != nullptr) {
    if (const tagPDColor* c = take()) {
      if (CPDFillFormat* f = m_fill.MakePrivate()) {
        tagPDFillFormat& r = f->GetPDFillFormatStru();
        // Another kind of fill is turned into a solid one so that it can show the colour. A fill
        // switched off (kind 0) stays off unless kSlotForceFill is set.
        if (r.fillType != kColorFill && ((which & kSlotForceFill) != 0 || r.fillType != 0)) {
          m_savedKind[kPartFill - 1] = r.fillType;
          r.fillType = kColorFill;
          // Cleared because under the former kind this byte could hold something else, such as
          // part of a gradient's colour.
          r.payload[3] = 0;
        }
        // Read from the page's format, since the private copy may just have become a solid fill.
        const tagPDGradientStop* stop = m_fill.page != nullptr ? FirstStop(m_fill.page->GetPDFillFormatStru()) : nullptr;
        // GetCurColor reports the key colour for a fill that isn't solid, or the first stop for an
        // XML gradient. Getting that same colour back therefore means "as it was", and the
        // original fill returns in place of a flat colour.
        if (PDIsTransparencyKey(*c) || (stop != nullptr && SameColor(stop->color, *c))) {
          RestoreFillFormat();
        } else {
          r.SetColor(0, *c);
        }
      }
      advance();
    }
  }
  if ((which & kSlotLine) != 0 && GetCPDStrokeLineFormat(nullptr) != nullptr) {
    if (const tagPDColor* c = take()) {
      if (CPDStrokeLineFormat* l = m_line.MakePrivate()) {
        tagPDStrokeLineFormat& r = l->GetPDStrokeLineFormatStru();
        if (r.fillKind != 1 && ((which & kSlotForceLine) != 0 || r.fillKind != 0)) {
          m_savedKind[kPartLine - 1] = r.fillKind;
          r.fillKind = 1;
          r.colorData[3] = 0;
        }
        // The key colour is what GetCurColor reports for a line that isn't solid, so it brings the
        // original line back.
        if (PDIsTransparencyKey(*c)) {
          RestoreLineFormat();
        } else {
          SetLineColor(r, 0, *c);
        }
      }
      advance();
    }
  }
  if ((which & kSlotShadow) != 0 && GetCPDShadowFormat(nullptr) != nullptr) {
    if (const tagPDColor* c = take()) {
      if (CPDShadowFormat* s = m_shadow.MakePrivate()) s->GetShadowFormatStru().color = *c;
      advance();
    }
  }
  if ((which & kSlotThreeD) != 0 && GetCPDThreeDFormat(nullptr) != nullptr) {
    if (take() != nullptr) {
      m_threeD.MakePrivate();
      advance();
    }
  }
  if ((which & kSlotFillFore) != 0) {
    // The position is checked before an entry is taken, so a fill kind without a fore colour
    // doesn't use up a colour meant for a later slot.
    if (CPDFillFormat* f = GetCPDFillFormat(nullptr); f != nullptr && FillForeAt(f->GetPDFillFormatStru()) >= 0) {
      if (const tagPDColor* c = take()) {
        if (CPDFillFormat* p = m_fill.MakePrivate()) {
          tagPDFillFormat& r = p->GetPDFillFormatStru();
          r.SetColor(static_cast<size_t>(FillForeAt(r)), *c);
        }
        advance();
      }
    }
  }
  if ((which & kSlotFillBack) != 0) {
    CPDFillFormat* f = GetCPDFillFormat(nullptr);
    // A gradient in mode 1 is let through although it has no back colour.
    if (f != nullptr && (FillBackAt(f->GetPDFillFormatStru()) >= 0 || IsGradientMode1(f->GetPDFillFormatStru()))) {
      if (const tagPDColor* c = take()) {
        if (CPDFillFormat* p = m_fill.MakePrivate()) {
          tagPDFillFormat& r = p->GetPDFillFormatStru();
          // A one-colour gradient takes it as its only colour.
          const int at = IsGradientMode1(r) ? FillForeAt(r) : FillBackAt(r);
          if (at >= 0) r.SetColor(static_cast<size_t>(at), *c);
        }
        advance();
      }
    }
  }
  if ((which & kSlotLineFore) != 0) {
    CPDStrokeLineFormat* l = GetCPDStrokeLineFormat(nullptr);
    const unsigned char kind = l != nullptr ? l->GetPDStrokeLineFormatStru().fillKind : 0;
    if (kind == 1 || kind == 2) {
      if (const tagPDColor* c = take()) {
        // Kind 1 keeps its colour at byte 0, kind 2 its first one at byte 1.
        if (CPDStrokeLineFormat* p = m_line.MakePrivate()) SetLineColor(p->GetPDStrokeLineFormatStru(), kind == 1 ? 0 : 1, *c);
        advance();
      }
    }
  }
  if ((which & kSlotLineBack) != 0) {
    CPDStrokeLineFormat* l = GetCPDStrokeLineFormat(nullptr);
    // Kind 2 is the one line kind with a second colour; for others the slot is passed over and no
    // entry is used.
    if (l != nullptr && l->GetPDStrokeLineFormatStru().fillKind == 2) {
      if (const tagPDColor* c = take()) {
        if (CPDStrokeLineFormat* p = m_line.MakePrivate()) SetLineColor(p->GetPDStrokeLineFormatStru(), 4, *c);
        advance();
      }
    }
  }
}

// Lists the current colours in a fixed slot order, leaving out slots the shape doesn't have. The
// array comes from PDAllocMem and passes to the caller; with nothing to report, the result is null
// and count is 0.
tagPDColor* CPDShape::GetCurColor(uint32_t& count, uint16_t which, tagPDAnimObject*) {
  std::vector<tagPDColor> list;
  if ((which & kSlotFill) != 0) {
    if (CPDFillFormat* f = GetCPDFillFormat(nullptr)) {
      const tagPDFillFormat& r = f->GetPDFillFormatStru();
      const tagPDGradientStop* stop = FirstStop(r);
      // A fill without a single colour to name still gets an entry, the key colour, so the entries
      // after it keep their places.
      list.push_back(r.fillType == kColorFill ? r.GetColor(0) : stop != nullptr ? stop->color : kPDTransparencyKeyColor);
    }
  }
  if ((which & kSlotLine) != 0) {
    if (CPDStrokeLineFormat* l = GetCPDStrokeLineFormat(nullptr)) {
      const tagPDStrokeLineFormat& r = l->GetPDStrokeLineFormatStru();
      list.push_back(r.fillKind == 1 ? LineColor(r, 0) : kPDTransparencyKeyColor);
    }
  }
  if ((which & kSlotShadow) != 0) {
    if (CPDShadowFormat* s = GetCPDShadowFormat(nullptr)) list.push_back(s->GetShadowFormatStru().color);
  }
  if ((which & kSlotThreeD) != 0) {
    if (CPDThreeDFormat* t = GetCPDThreeDFormat(nullptr)) list.push_back(t->GetPDThreeDFormatStru().color);
  }
  if ((which & kSlotFillFore) != 0) {
    if (CPDFillFormat* f = GetCPDFillFormat(nullptr)) {
      const int at = FillForeAt(f->GetPDFillFormatStru());
      if (at >= 0) list.push_back(f->GetPDFillFormatStru().GetColor(static_cast<size_t>(at)));
    }
  }
  if ((which & kSlotFillBack) != 0) {
    if (CPDFillFormat* f = GetCPDFillFormat(nullptr)) {
      const int at = FillBackAt(f->GetPDFillFormatStru());
      // A gradient in mode 1 adds nothing here; its one colour is reported by the fore slot.
      if (at >= 0) list.push_back(f->GetPDFillFormatStru().GetColor(static_cast<size_t>(at)));
    }
  }
  if ((which & kSlotLineFore) != 0) {
    if (CPDStrokeLineFormat* l = GetCPDStrokeLineFormat(nullptr)) {
      const tagPDStrokeLineFormat& r = l->GetPDStrokeLineFormatStru();
      if (r.fillKind == 1 || r.fillKind == 2) list.push_back(LineColor(r, r.fillKind == 1 ? 0 : 1));
    }
  }
  if ((which & kSlotLineBack) != 0) {
    if (CPDStrokeLineFormat* l = GetCPDStrokeLineFormat(nullptr)) {
      const tagPDStrokeLineFormat& r = l->GetPDStrokeLineFormatStru();
      if (r.fillKind == 2) list.push_back(LineColor(r, 4));
    }
  }
  // Set before the early returns, so count is also 0 when the allocation fails.
  count = 0;
  if (list.empty()) return nullptr;
  auto* out = static_cast<tagPDColor*>(PDAllocMem(list.size() * sizeof(tagPDColor)));
  if (out == nullptr) return nullptr;
  std::copy(list.begin(), list.end(), out);
  count = static_cast<uint32_t>(list.size());
  return out;
}
