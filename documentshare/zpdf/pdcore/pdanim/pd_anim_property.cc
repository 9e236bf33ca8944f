/*
 * Looks up a property code in a sorted table and carries out that row's operation on a shape
 * group: writing a value, saving the current one, or putting the saved one back. The row's op
 * picks the case in the three switches, and its arg narrows the case to a mask, bit or selector.
 * Backup has to run before the first write, and Revert with the same code ends the cycle by
 * dropping what was saved. A new op needs a case in all three switches, and the entry Backup
 * stores must have the form Revert reads.
 */
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_property.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"

namespace {

using K = PDPropertyKind;
using O = PDPropertyOp;

// Sorted by code.
constexpr tagPDPropertyInfo kProperties[] = {
    {1, "AnimX", K::kNumber, true, O::kX, 0},
    {2, "AnimY", K::kNumber, true, O::kY, 0},
    {3, "AnimWidth", K::kNumber, true, O::kWidth, 0},
    {4, "AnimHeight", K::kNumber, true, O::kHeight, 0},
    {5, "AnimOpacity", K::kNumber, true, O::kOpacity, 0},
    {6, "AnimRotation", K::kNumber, true, O::kRotation, 0},
    {7, "AnimColor", K::kColor, true, O::kColor, 63},
    {8, "AnimVisibility", K::kFlag, true, O::kVisibility, 0},
    {100, "AnimTextFontBold", K::kFlag, true, O::kBold, 0},
    {101, "AnimTextFontColor", K::kColor, true, O::kColor, 1072},
    {102, "AnimTextFontEmboss", K::kFlag, true, O::kFontStyle, 0x40},
    {103, "AnimTextFontItalic", K::kFlag, true, O::kFontStyle, 0x01},
    {104, "AnimTextFontName", K::kFontID, false, O::kFontName, 0},
    {105, "AnimTextFontShadow", K::kFlag, true, O::kFontStyle, 0x80},
    {106, "AnimTextFontSize", K::kNumber, true, O::kFontSize, 0},
    {107, "AnimTextFontSubScript", K::kFlag, true, O::kFontStyle, 0x20},
    {108, "AnimTextFontSuperScript", K::kFlag, true, O::kFontStyle, 0x10},
    {109, "AnimTextFontUnderLine", K::kFlag, true, O::kFontStyle, 0x08},
    {110, "AnimTextFontStrikeThrough", K::kFlag, true, O::kFontStyle, 0x04},
    {111, "AnimTextBulletCharacter", K::kNumberStep, false, O::kBullet, 1},
    {112, "AnimTextBulletFontName", K::kFontID, false, O::kFontName, 1},
    {113, "AnimTextBulletNumber", K::kNumberStep, false, O::kBullet, 2},
    {114, "AnimTextBulletColor", K::kColor, true, O::kColor, 1056},
    {115, "AnimTextBulletRelativeSize", K::kNumberStep, false, O::kBullet, 4},
    {116, "AnimTextBulletStyle", K::kNumberStep, false, O::kBullet, 8},
    {117, "AnimTextBulletType", K::kNumberStep, false, O::kBullet, 16},
    {1000, "AnimShapePictureContrast", K::kNumber, true, O::kPictureContrast, 1},
    {1001, "AnimShapePictureBrightness", K::kNumber, true, O::kPictureAttr, 2},
    {1002, "AnimShapePictureGamma", K::kNumber, true, O::kPictureAttr, 4},
    {1003, "AnimShapePictureGrayScale", K::kFlag, true, O::kPictureAttr, 8},
    {1004, "AnimShapeFillOn", K::kFlag, true, O::kFace, 1},
    {1005, "AnimShapeFillColor", K::kColor, true, O::kColor, 1088},
    {1006, "AnimShapeFillOpacity", K::kNumber, true, O::kFillOpacity, 1},
    {1007, "AnimShapeFillBackColor", K::kColor, true, O::kColor, 1152},
    {1008, "AnimShapeLineOn", K::kFlag, true, O::kFace, 2},
    {1009, "AnimShapeLineColor", K::kColor, true, O::kColor, 1280},
    {1010, "AnimShapeShadowOn", K::kFlag, true, O::kFace, 3},
    {1011, "AnimShapeShadowType", K::kNumberStep, false, O::kShadow, 1},
    {1012, "AnimShapeShadowColor", K::kColor, true, O::kShadow, 2},
    {1013, "AnimShapeShadowOpacity", K::kNumber, true, O::kShadow, 16},
    {1014, "AnimShapeShadowOffsetX", K::kNumber, true, O::kShadow, 4},
    {1015, "AnimShapeShadowOffsetY", K::kNumber, true, O::kShadow, 8},
    {20001, "AnimSkewX", K::kNumber, true, O::kSkewX, 0},
    {20002, "AnimSkewY", K::kNumber, true, O::kSkewY, 0},
};

// The bullet record has no named fields for these: character in the first
// word, start number, relative size, style and type in the bytes after it.
void PutBullet(tagPDBulletFormat& f, uint16_t mask, int32_t n) {
  // The masks are the arg values of the kBullet rows, one field each; 16 lands in default. The
  // number is cut to the field's width, so 300 put into a byte field becomes 44.
  switch (mask) {
    case 1: f.bulletWord1 = static_cast<uint16_t>(n); break;
    case 2: f.bulletByte1 = static_cast<uint8_t>(n); break;
    case 4: f.bulletByte2 = static_cast<uint8_t>(n); break;
    case 8: f.bulletByte3 = static_cast<uint8_t>(n); break;
    default: f.bulletByte4 = static_cast<uint8_t>(n); break;
  }
}

// Must pair masks and fields exactly as PutBullet does, or a backup would be restored into a
// different attribute.
int32_t GetBullet(const tagPDBulletFormat& f, uint16_t mask) {
  switch (mask) {
    case 1: return f.bulletWord1;
    case 2: return f.bulletByte1;
    case 4: return f.bulletByte2;
    case 8: return f.bulletByte3;
    default: return f.bulletByte4;
  }
}

// PutShadow fills a single field, so the rest of the record needs a defined value before it is
// handed to the group.
tagPDShadowFormat ZeroShadow() {
  tagPDShadowFormat s;
  std::memset(&s, 0, sizeof s);
  return s;
}

// Mask 2 uses c and ignores n; the other masks use n and ignore c. The transparency mask, 16, is
// the default case.
void PutShadow(tagPDShadowFormat& s, uint16_t mask, int32_t n, const tagPDColor& c) {
  switch (mask) {
    case 1: s.shadowType = static_cast<uint8_t>(n); break;
    case 2: s.color = c; break;
    case 4: s.offsetX = static_cast<int16_t>(n); break;
    case 8: s.offsetY = static_cast<int16_t>(n); break;
    default: s.transparency = static_cast<uint8_t>(n); break;
  }
}

// A gate of 0 forces the value to 0, so a property that asks for visible cannot show a gated
// group. Write and Revert both come through here, and the gate is read anew at each call.
void SetVisible(CPDShapeGroup& g, uint8_t v, tagPDAnimObject* target) {
  g.SetVisibility(g.GetVisibilityGate() != 0 ? v : 0, target);
}

// The owner is never dereferenced: the low 32 bits of its address go into the log to tell
// instances apart. PD_ANIM_NONE logs both lines, other codes just the second.
void Unknown(uint16_t code, const void* owner, const wchar_t* ownerName) {
  const unsigned address = static_cast<unsigned>(reinterpret_cast<uintptr_t>(owner));
  if (code == PD_ANIM_NONE) PDLog::DebugInfo(L"ERROR - PD_ANIM_NONE property in CPDPropertyEffect%d", address);
  PDLog::DebugInfo(L"ERROR - Unknow property in %ls%d", ownerName, address);
}

// Page coordinates are stored in 16 bits: a position set beyond them stops
// at their edge, so the shape's rectangles stay within 32 bits.
int32_t PageCoordinate(int32_t v) { return std::clamp<int32_t>(v, INT16_MIN, INT16_MAX); }

// Takes the value as a 32-bit word. Signed numbers are cast on the way in and read back through
// lValue, so -5 survives the trip. Floats do not go through here; the opacity case sets fValue
// directly.
tagPDVariant Entry(uint8_t type, uint32_t word) {
  tagPDVariant v;
  v.type = type;
  v.dwValue = word;
  return v;
}

}  // namespace

// The binary search relies on the table staying sorted by code. It stops at the first row not
// below the code, so the equality test is needed: code 9 stops at the row for 100 and gives null,
// and a code above 20002 reaches the end. The result points into the static table and is not to be
// freed.
const tagPDPropertyInfo* PDFindPropertyInfo(uint16_t code) {
  const auto* end = std::end(kProperties);
  const auto* it =
      std::lower_bound(std::begin(kProperties), end, code, [](const tagPDPropertyInfo& r, uint16_t c) { return r.code < c; });
  return it != end && it->code == code ? it : nullptr;
}

// The op, not the row's kind, decides which member of v is read: n, f, c, flag or id. The caller
// must have filled that member.
void PDPropertyWrite(const tagPDPropertyInfo& info, const tagPDPropertyValue& v, CPDShapeGroup& g,
                     tagPDAnimObject* t) {
  switch (info.op) {
    // The group takes both coordinates at once, so the other axis is read back from the current
    // position and passed unchanged. With the shape at (120, 300), an x of 40000 is written as
    // (32767, 300). Width and height below keep their other side the same way, without the clamp.
    case O::kX: g.ResetPosition({PageCoordinate(v.n), g.GetCurRefPosition(t).y}, t); break;
    case O::kY: g.ResetPosition({g.GetCurRefPosition(t).x, PageCoordinate(v.n)}, t); break;
    case O::kWidth: g.ResetSize({v.n, g.GetCurRefSize(t).cy}, t); break;
    case O::kHeight: g.ResetSize({g.GetCurRefSize(t).cx, v.n}, t); break;
    case O::kOpacity: g.ResetOpacity(v.f, t); break;
    case O::kRotation: g.ResetRotation(static_cast<int16_t>(v.n), t); break;
    case O::kColor: {
      tagPDColor c = v.c;
      g.ResetColor(&c, 1, info.arg, t);
      break;
    }
    case O::kVisibility: SetVisible(g, v.flag, t); break;
    case O::kBold: {
      // Backup recognises bold by comparing with exactly 800, and Revert writes the same pair, so
      // the two weights must be changed in all three places together.
      uint16_t w = v.flag != 0 ? 800 : 500;
      g.ResetFontWeight(&w, 1, t);
      break;
    }
    case O::kFontStyle:
      // The second argument names the style bit and the first gives its state: for arg 0x08, on
      // passes 0x08 and 0x08, off passes 0 and 0x08. The table's style bits all fit in a byte, so
      // the casts lose nothing.
      g.ResetFontStyle(v.flag != 0 ? static_cast<uint8_t>(info.arg) : 0, static_cast<uint8_t>(info.arg), t);
      break;
    case O::kFontName: {
      uint32_t id = v.id;
      g.ResetFontName(&id, 1, static_cast<uint8_t>(info.arg), t);
      break;
    }
    case O::kFontSize: g.ResetFontSize(v.f, v.f, t); break;
    case O::kBullet: {
      // Only the field named by arg is filled; the same arg goes along as the mask that tells the
      // group which field counts.
      tagPDBulletFormat f{};
      PutBullet(f, info.arg, v.n);
      g.ResetBulletFormat(f, static_cast<uint8_t>(info.arg), t);
      break;
    }
    // Contrast is written as a float through its own call, while Backup and Revert handle it as a
    // byte through the picture attribute calls.
    case O::kPictureContrast: g.ResetPictureContrast(v.f, t); break;
    case O::kPictureAttr: g.ResetPictureAtrr(static_cast<uint32_t>(v.n), static_cast<uint8_t>(info.arg), t); break;
    case O::kFace: g.FaceOff(static_cast<uint8_t>(info.arg), v.flag, t); break;
    case O::kFillOpacity: g.ResetTransparency(static_cast<uint8_t>(v.n), 1, t); break;
    case O::kShadow: {
      tagPDShadowFormat s = ZeroShadow();
      PutShadow(s, info.arg, v.n, v.c);
      g.ResetShadowFormat(s, static_cast<uint8_t>(info.arg), t);
      break;
    }
    case O::kSkewX: {
      // Skew is a pair, horizontal angle first. The angle not being written is kept from the
      // current pair, or taken as 0 when the group has none.
      const int16_t* k = g.GetSkew(t);
      g.ResetSkew(static_cast<int16_t>(v.n), k != nullptr ? k[1] : 0, t);
      break;
    }
    case O::kSkewY: {
      const int16_t* k = g.GetSkew(t);
      g.ResetSkew(k != nullptr ? k[0] : 0, static_cast<int16_t>(v.n), t);
      break;
    }
  }
}

// ---- backup -------------------------------------------------------------------------

void CPDPropertyBackup::Free() {
  // Leaves backedUp alone, because Backup calls this before taking new values and Revert clears
  // the flag itself.
  if (backupValues != nullptr) PDFreeMem(backupValues);
  backupValues = nullptr;
  backupCount = 0;
  backupSecond = 0;
}

// Saves once per cycle: while backedUp is set, further calls return at once, so the values from
// before the animation are not overwritten by animated ones. A target without a group saves
// nothing.
void CPDPropertyBackup::Backup(uint16_t code, tagPDAnimObject* t, const void* owner, const wchar_t* ownerName) {
  if (t == nullptr || t->group == nullptr || backedUp != 0) return;
  CPDShapeGroup& g = *t->group;
  // Also sets backupCount to 0, and only grow raises it. Single-value properties therefore keep a
  // count of 0, and for list properties 0 tells Revert that no list was saved.
  Free();
  backupValues = static_cast<tagPDVariant*>(PDAllocMem(sizeof(tagPDVariant)));
  // backedUp is still 0 here, so a later call can try again and Revert does nothing.
  if (backupValues == nullptr) return;
  *backupValues = tagPDVariant{};
  // This reference is good only until grow succeeds, since the block may move. The list cases
  // below write through backupValues for that reason.
  tagPDVariant& e = backupValues[0];
  // Grows the list to n entries (the first is kept); false when it cannot.
  auto grow = [&](uint32_t n) {
    auto* more = static_cast<tagPDVariant*>(PDReallocMem(backupValues, sizeof(tagPDVariant) * n));
    // backupValues and the count change only on success; otherwise the single empty entry stays in
    // place with a count of 0.
    if (more == nullptr) return false;
    backupValues = more;
    backupCount = n;
    return true;
  };
  const tagPDPropertyInfo* info = PDFindPropertyInfo(code);
  if (info == nullptr) {
    Unknown(code, owner, ownerName);
    // An unknown code still counts as backed up, so repeated calls do not log again before Revert
    // has run.
    backedUp = 1;
    return;
  }
  switch (info->op) {
    case O::kX:
    case O::kY: {
      // Both coordinates are saved, the property's own in the entry and the other in backupSecond,
      // because Revert has to pass a full position. Size and skew follow the same scheme.
      const tagPDPoint p = g.GetCurRefPosition(t);
      const bool x = info->op == O::kX;
      e = Entry(PDVT_LONG, static_cast<uint32_t>(x ? p.x : p.y));
      backupSecond = x ? p.y : p.x;
      break;
    }
    case O::kWidth:
    case O::kHeight: {
      const tagPDSize s = g.GetCurRefSize(t);
      const bool w = info->op == O::kWidth;
      e = Entry(PDVT_LONG, static_cast<uint32_t>(w ? s.cx : s.cy));
      backupSecond = w ? s.cy : s.cx;
      break;
    }
    case O::kOpacity:
      e.type = PDVT_FLOAT;
      e.fValue = g.GetOpacity(t);
      break;
    case O::kFillOpacity: e = Entry(PDVT_BYTE, g.GetCurTransparency(1, t)); break;
    case O::kRotation:
      // Saves the turn relative to the original angle, which is what Revert hands to
      // ResetRotation: original 30 and current 75 give 45. Widening to 32 bits first keeps the
      // difference from wrapping.
      e = Entry(PDVT_LONG, static_cast<uint32_t>(int32_t{g.GetCurRefRotation(t)} - g.GetOrgRefRotation(t)));
      break;
    case O::kColor: {
      uint32_t n = 0;
      // A target can cover several colours, so the whole list is saved, in the order the group
      // returns it; Revert passes it back with the same count. The returned block belongs to this
      // function and is freed even when grow fails.
      tagPDColor* colours = g.GetCurColor(n, info->arg, t);
      if (colours != nullptr && n > 0 && grow(n)) {
        for (uint32_t i = 0; i < n; ++i) {
          backupValues[i] = Entry(PDVT_COLOR, 0);
          backupValues[i].bytes[0] = colours[i].red;
          backupValues[i].bytes[1] = colours[i].green;
          backupValues[i].bytes[2] = colours[i].blue;
        }
      }
      if (colours != nullptr) PDFreeMem(colours);
      break;
    }
    case O::kVisibility: e = Entry(PDVT_BOOL, g.GetVisibility(t)); break;
    case O::kBold: {
      uint32_t n = 0;
      uint16_t* w = g.GetFontWeight(n, t);
      if (w != nullptr && n > 0 && grow(n)) {
        // Each weight is reduced to a flag: 800 becomes 1, any other weight 0.
        for (uint32_t i = 0; i < n; ++i) backupValues[i] = Entry(PDVT_BOOL, w[i] == 800 ? 1 : 0);
      }
      if (w != nullptr) PDFreeMem(w);
      break;
    }
    case O::kFontStyle: e = Entry(PDVT_BYTE, g.GetFontStyle(static_cast<uint8_t>(info->arg), t)); break;
    case O::kFontName: {
      uint32_t n = 0;
      uint32_t* ids = g.GetFontName(n, static_cast<uint8_t>(info->arg), t);
      if (ids != nullptr && n > 0 && grow(n)) {
        for (uint32_t i = 0; i < n; ++i) backupValues[i] = Entry(PDVT_LONG, ids[i]);
      }
      if (ids != nullptr) PDFreeMem(ids);
      break;
    }
    case O::kFontSize: {
      // The size is saved as a scale of the original, in ten-thousandths and separately for each
      // side: original 20 and current 30 give 15000, which Revert divides back to 1.5.
      const tagPDSize org = g.GetOrgFontSize(t), cur = g.GetFontSize(t);
      // A zero original side gives no scale; keep 1.0 rather than divide.
      auto scale = [](int32_t c, int32_t o) { return o != 0 ? PDRound<int32_t>(double(c) / o * 10000) : 10000; };
      e = Entry(PDVT_LONG, static_cast<uint32_t>(scale(cur.cx, org.cx)));
      backupSecond = scale(cur.cy, org.cy);
      break;
    }
    case O::kBullet: {
      const tagPDBulletFormat f = g.GetCurBulletFormat(static_cast<uint8_t>(info->arg), t);
      // The character takes a word entry and the other bullet fields a byte entry; Revert makes
      // the same split on arg 1.
      e = Entry(info->arg == 1 ? PDVT_WORD : PDVT_BYTE, static_cast<uint32_t>(GetBullet(f, info->arg)));
      break;
    }
    case O::kPictureContrast:
    case O::kPictureAttr:
      // Just the low byte is kept, matching the byValue that Revert passes back.
      e = Entry(PDVT_BYTE, g.GetCurPictureAtrr(static_cast<uint8_t>(info->arg), t) & 0xFF);
      break;
    case O::kFace: e = Entry(PDVT_BYTE, g.GetFace(static_cast<uint8_t>(info->arg), t)); break;
    case O::kShadow: {
      const tagPDShadowFormat s = g.GetCurShadowFormat(t);
      switch (info->arg) {
        case 1: e = Entry(PDVT_BYTE, s.shadowType); break;
        case 2:
          e = Entry(PDVT_COLOR, 0);
          e.bytes[0] = s.color.red;
          e.bytes[1] = s.color.green;
          e.bytes[2] = s.color.blue;
          break;
        case 16: e = Entry(PDVT_BYTE, s.transparency); break;
        // Offsets can be negative, so they are sign-extended into a long entry; the type and
        // transparency above are plain bytes.
        case 4: e = Entry(PDVT_LONG, static_cast<uint32_t>(int32_t{s.offsetX})); break;
        default: e = Entry(PDVT_LONG, static_cast<uint32_t>(int32_t{s.offsetY})); break;
      }
      break;
    }
    case O::kSkewX:
    case O::kSkewY: {
      const int16_t* k = g.GetSkew(t);
      const int32_t x = k != nullptr ? k[0] : 0, y = k != nullptr ? k[1] : 0;
      const bool horizontal = info->op == O::kSkewX;
      e = Entry(PDVT_LONG, static_cast<uint32_t>(horizontal ? x : y));
      backupSecond = horizontal ? y : x;
      break;
    }
  }
  // Set even when a list came back empty or could not be stored, so Revert still runs and closes
  // the cycle.
  backedUp = 1;
}

// The code must be the one given to Backup, since its op decides how the saved entry is read. When
// the target or its group is null, the function returns before the cleanup and the backup is kept
// for a later call.
void CPDPropertyBackup::Revert(uint16_t code, tagPDAnimObject* t, const void* owner, const wchar_t* ownerName) {
  if (backedUp == 0 || backupValues == nullptr) return;
  if (t == nullptr || t->group == nullptr) return;
  CPDShapeGroup& g = *t->group;
  const tagPDVariant& e = backupValues[0];
  // Meaningful only for the cases that saved a long entry; the others read fValue, byValue, wValue
  // or bytes.
  const int32_t n = e.lValue;
  const tagPDPropertyInfo* info = PDFindPropertyInfo(code);
  if (info == nullptr) Unknown(code, owner, ownerName);
  if (info != nullptr) {
    switch (info->op) {
      case O::kX: g.ResetPosition({n, backupSecond}, t); break;
      case O::kY: g.ResetPosition({backupSecond, n}, t); break;
      case O::kWidth: g.ResetSize({n, backupSecond}, t); break;
      case O::kHeight: g.ResetSize({backupSecond, n}, t); break;
      case O::kOpacity: g.ResetOpacity(e.fValue, t); break;
      case O::kRotation: g.ResetRotation(static_cast<int16_t>(n), t); break;
      case O::kColor: {
        // No list was saved, so there is nothing to write. The break leaves only the switch, and
        // the cleanup at the end still runs.
        if (backupCount == 0) break;
        auto* colours = static_cast<tagPDColor*>(PDAllocMem(sizeof(tagPDColor) * backupCount));
        if (colours == nullptr) break;
        for (uint32_t i = 0; i < backupCount; ++i)
          colours[i] = tagPDColor{backupValues[i].bytes[0], backupValues[i].bytes[1], backupValues[i].bytes[2]};
        g.ResetColor(colours, backupCount, info->arg, t);
        PDFreeMem(colours);
        break;
      }
      case O::kVisibility: SetVisible(g, e.byValue, t); break;
      case O::kBold: {
        if (backupCount == 0) break;
        auto* w = static_cast<uint16_t*>(PDAllocMem(sizeof(uint16_t) * backupCount));
        if (w == nullptr) break;
        // Turns the saved flags back into the two weights PDPropertyWrite uses, one for each entry
        // and in the saved order.
        for (uint32_t i = 0; i < backupCount; ++i) w[i] = backupValues[i].byValue != 0 ? 800 : 500;
        g.ResetFontWeight(w, backupCount, t);
        PDFreeMem(w);
        break;
      }
      case O::kFontStyle: g.ResetFontStyle(e.byValue, static_cast<uint8_t>(info->arg), t); break;
      case O::kFontName: {
        if (backupCount == 0) break;
        auto* ids = static_cast<uint32_t*>(PDAllocMem(sizeof(uint32_t) * backupCount));
        if (ids == nullptr) break;
        for (uint32_t i = 0; i < backupCount; ++i) ids[i] = backupValues[i].dwValue;
        g.ResetFontName(ids, backupCount, static_cast<uint8_t>(info->arg), t);
        PDFreeMem(ids);
        break;
      }
      case O::kFontSize: g.ResetFontSize(n / 10000.0f, backupSecond / 10000.0f, t); break;
      case O::kBullet: {
        tagPDBulletFormat f{};
        PutBullet(f, info->arg, info->arg == 1 ? e.wValue : e.byValue);
        g.ResetBulletFormat(f, static_cast<uint8_t>(info->arg), t);
        break;
      }
      case O::kPictureContrast:
      case O::kPictureAttr: g.ResetPictureAtrr(e.byValue, static_cast<uint8_t>(info->arg), t); break;
      case O::kFace: g.FaceOff(static_cast<uint8_t>(info->arg), e.byValue, t); break;
      case O::kFillOpacity: g.ResetTransparency(e.byValue, 1, t); break;
      case O::kShadow: {
        tagPDShadowFormat s = ZeroShadow();
        // Type and transparency were saved as bytes, offsets as longs, so the number is picked by
        // arg. The colour is built in every case, but PutShadow reads it only for mask 2.
        PutShadow(s, info->arg, info->arg == 1 || info->arg == 16 ? e.byValue : n,
                  tagPDColor{e.bytes[0], e.bytes[1], e.bytes[2]});
        g.ResetShadowFormat(s, static_cast<uint8_t>(info->arg), t);
        break;
      }
      // The saved pair goes back in the fixed order horizontal, vertical; for kSkewY the
      // horizontal angle is the one in backupSecond.
      case O::kSkewX: g.ResetSkew(static_cast<int16_t>(n), static_cast<int16_t>(backupSecond), t); break;
      case O::kSkewY: g.ResetSkew(static_cast<int16_t>(backupSecond), static_cast<int16_t>(n), t); break;
    }
  }
  // Reached for unknown codes too. Clearing the flag lets the next Backup take fresh values.
  Free();
  backedUp = 0;
}
