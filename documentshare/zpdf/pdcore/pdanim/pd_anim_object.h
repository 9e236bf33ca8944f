// What one animation step acts on, and what every animatable object shares:
// the target record and the tests that decide which part of a shape group
// it addresses (shape, all text, one paragraph), the route an operation
// takes from a group to its first shape or that shape's text box, the
// status bits, and the 1-bit drawing mask record.
//
// A target is filled by the animation engine; the objects that receive one
// only read it. A null target means the whole object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_paragraph_format.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

class CPDShapeGroup;
class CPDTextBox;
class CPDParagraph;
class CPDTextUnit;
class CPDWbPage;

// ---- target ------------------------------------------------------------------

enum : int32_t {
  PDANIM_LEVEL_WHOLE = -1,     // shape and text
  PDANIM_LEVEL_SHAPE = -2,     // shape without its text
  PDANIM_LEVEL_ALL_TEXT = -3,  // all text, no shape
  PDANIM_LEVEL_NEITHER = -4,
  PDANIM_UNSET = -10,
};

// level >= 0 is a paragraph index; unit, first and last name one text
// unit of it, PDANIM_UNSET when unused. The group is referenced, never
// owned.
struct tagPDAnimObject {
  CPDShapeGroup* group = nullptr;
  int32_t level = PDANIM_UNSET;
  int32_t unit = PDANIM_UNSET;
  int32_t first = PDANIM_UNSET;
  int32_t last = PDANIM_UNSET;
};

using PDAnimObjectList = std::vector<tagPDAnimObject*>;

// Target tests. Levels below -4 other than those above name no part and
// reach nothing, like -4.
//   null, -1: shape and text; -2: shape; -3, >= 0: text; -4: nothing.
bool PDIsAnimShape(const tagPDAnimObject* target);
bool PDIsAnimText(const tagPDAnimObject* target);
// List forms (null entries skipped; an empty list gives true): whether the
// part may be drawn statically beside the running targets. Shape: no entry
// at -1 or -2. Text: no entry at -1 or -3 (single paragraphs are drawn
// paragraph by paragraph).
bool PDIsAnimShape(const PDAnimObjectList& targets);
bool PDIsAnimText(const PDAnimObjectList& targets);
// Whether the target covers every paragraph of a text box: null, -1, -3.
bool PDIsAnimAllParagraph(const tagPDAnimObject* target);
// List form: true unless some entry's level is other than -2.
bool PDIsAnimAllParagraph(const PDAnimObjectList& targets);

// Where an operation on one target goes from a group:
//   kGroup   the group's own fields (null target, -1);
//   kShape   the first shape's own operation (-2);
//   kTextBox the first shape's text box, with the same target (-3, >= 0);
//   kNone    nothing: the neutral result (no first shape, no text box, -4).
enum class PDAnimRoute { kGroup, kShape, kTextBox, kNone };
PDAnimRoute PDRouteAnimTarget(const tagPDAnimObject* target, bool hasFirstShape, bool hasTextBox);

// Both given and all five fields equal.
bool IdenticalAnimObject(const tagPDAnimObject* a, const tagPDAnimObject* b);

// ---- status ------------------------------------------------------------------

// One byte per animatable object, all clear at first.
enum : uint8_t {
  PDANIM_STATUS_MASK = 0x01,     // a drawing mask is active (filter effects)
  PDANIM_STATUS_OPACITY = 0x02,  // opacity is not exactly 1.0
  PDANIM_STATUS_SKEW = 0x04,     // a skew angle is not 0
};

// on: the bits ORed in; else masked out.
inline uint8_t PDApplyAnimStatus(uint8_t status, uint8_t bits, bool on) {
  return on ? static_cast<uint8_t>(status | bits) : static_cast<uint8_t>(status & ~bits);
}

// ---- transparency key --------------------------------------------------------

// Stands for transparency while a skewed object is drawn, and for "keep the
// stored format" in colour lists.
inline constexpr tagPDColor kPDTransparencyKeyColor{250, 255, 250};
inline bool PDIsTransparencyKey(const tagPDColor& c) {
  return c.red == kPDTransparencyKeyColor.red && c.green == kPDTransparencyKeyColor.green &&
         c.blue == kPDTransparencyKeyColor.blue;
}

// ---- drawing mask ------------------------------------------------------------

// One bit per device pixel, most significant bit leftmost, rows padded to
// whole 16-bit words. A set bit hides the pixel. The holder allocates bits
// for its rows plus kPDMaskSlackRows, owns them and frees them on
// uninitialising; copies of the record only borrow them.
struct tagPDDrawingMask {
  uint16_t width = 0;   // device pixels
  uint16_t height = 0;
  uint32_t flags = 0;   // PDMASK_INVERT
  uint8_t* bits = nullptr;
  // Rows the bits hold, slack included: filled in by the holder that
  // answers the record; a record carrying new bits names their rows.
  uint32_t rows = 0;
};

enum : uint32_t { PDMASK_INVERT = 0x01 };
inline constexpr size_t kPDMaskSlackRows = 1024;

inline size_t PDMaskRowBytes(uint32_t width) { return ((static_cast<size_t>(width) + 15) / 16) * 2; }
// What a holder allocates for a mask of these sides: its rows and the
// slack rows.
inline size_t PDMaskAllocBytes(uint32_t width, uint32_t height) {
  return PDMaskRowBytes(width) * (static_cast<size_t>(height) + kPDMaskSlackRows);
}
// A device side as the mask's 16 bits: 0 for an empty or reversed span,
// 65535 at most, so a huge rectangle cannot wrap to a small mask.
inline uint16_t PDMaskSide(int32_t from, int32_t to) {
  const int64_t d = int64_t{to} - from;
  return d <= 0 ? 0 : d >= 0xFFFF ? 0xFFFF : static_cast<uint16_t>(d);
}

// A mask holder: the bits it allocated and the record in force. Writes of
// mask bits and new records are checked against what was allocated.
class CPDDrawingMaskHolder {
 public:
  CPDDrawingMaskHolder() = default;
  ~CPDDrawingMaskHolder() { Uninitialize(); }
  CPDDrawingMaskHolder(const CPDDrawingMaskHolder&) = delete;
  CPDDrawingMaskHolder& operator=(const CPDDrawingMaskHolder&) = delete;

  bool HasBits() const { return m_mask.bits != nullptr; }
  // Allocates zeroed bits for width x height plus the slack rows and sets
  // the record; invert sets flags bit 0 (never cleared here). Refused
  // (false) while bits exist or for an empty side or a failed allocation.
  bool Initialize(uint16_t width, uint16_t height, bool invert);
  // Frees the bits; width, height and the invert bit become 0.
  void Uninitialize();
  // Takes a record's width, height and flags. Its bits must be the ones
  // held (null keeps them; other bits cannot be checked and are refused),
  // and a width whose rows are longer, or a height of more rows, than were
  // allocated is refused, so no later read or write passes the end.
  // Bits allocated elsewhere with PDAllocMem are taken over (the held ones
  // freed) only when the record names at least height + 2 rows for them.
  bool Set(const tagPDDrawingMask& mask);
  tagPDDrawingMask Get() const {
    tagPDDrawingMask m = m_mask;
    m.rows = static_cast<uint32_t>(m_nRows);
    return m;
  }
  size_t AllocatedBytes() const { return m_nRowBytes * m_nRows; }
  size_t AllocatedRowBytes() const { return m_nRowBytes; }
  size_t AllocatedRows() const { return m_nRows; }

 private:
  tagPDDrawingMask m_mask{};
  size_t m_nRowBytes = 0;
  size_t m_nRows = 0;
};

// ---- the text box's side ------------------------------------------------------

// What a shape group asks of a text box for a target (the group hands on
// -3 and paragraph targets, and the text parts of whole-object moves and
// drawing), and the centres a picture bullet follows. Installed by the text
// box's animatable state; until then every answer is neutral: nothing
// moves or draws, rectangles and points are zero, opacity 1.0, visible.
class CPDTextBoxAnimOps {
 public:
  virtual ~CPDTextBoxAnimOps() = default;

  virtual void SaveProperties(CPDTextBox&, CPDWbPage*) {}
  virtual void Offset(CPDTextBox&, int32_t, int32_t, tagPDAnimObject*) {}
  virtual void Scale(CPDTextBox&, float, float, tagPDAnimObject*) {}
  virtual void Rotate(CPDTextBox&, int16_t, tagPDAnimObject*) {}
  virtual tagPDPoint GetOrgPosition(CPDTextBox&, CPDWbPage*, tagPDAnimObject*) { return {}; }
  virtual tagPDSize GetOrgSize(CPDTextBox&, tagPDAnimObject*) { return {}; }
  virtual tagPDPoint GetOrgRefPosition(CPDTextBox&, tagPDAnimObject*) { return {}; }
  virtual tagPDPoint GetCurRefPosition(CPDTextBox&, tagPDAnimObject*) { return {}; }
  virtual tagPDSize GetOrgRefSize(CPDTextBox&, tagPDAnimObject*) { return {}; }
  virtual tagPDSize GetCurRefSize(CPDTextBox&, tagPDAnimObject*) { return {}; }
  virtual int16_t GetOrgRefRotation(CPDTextBox&, tagPDAnimObject*) { return 0; }
  virtual int16_t GetCurRefRotation(CPDTextBox&, tagPDAnimObject*) { return 0; }

  virtual uint8_t GetAnimStatus(CPDTextBox&, tagPDAnimObject*) { return 0; }
  virtual void SetAnimStatus(CPDTextBox&, uint8_t, bool, tagPDAnimObject*) {}
  virtual float GetOpacity(CPDTextBox&, tagPDAnimObject*) { return 1.0f; }
  virtual void ResetOpacity(CPDTextBox&, float, tagPDAnimObject*) {}
  // The live pair, or null.
  virtual int16_t* GetSkew(CPDTextBox&, tagPDAnimObject*) { return nullptr; }
  virtual void ResetSkew(CPDTextBox&, int16_t, int16_t, tagPDAnimObject*) {}
  virtual uint8_t GetVisibility(CPDTextBox&, tagPDAnimObject*) { return 1; }
  virtual void SetVisibility(CPDTextBox&, uint8_t, tagPDAnimObject*) {}
  virtual void InitializeDrawingMask(CPDTextBox&, void*, uint8_t, tagPDAnimObject*) {}
  virtual void UninitializeDrawingMask(CPDTextBox&, tagPDAnimObject*) {}
  virtual bool SetDrawingMask(CPDTextBox&, const tagPDDrawingMask&, tagPDAnimObject*) { return false; }
  virtual tagPDDrawingMask GetDrawingMask(CPDTextBox&, tagPDAnimObject*) { return {}; }
  virtual tagPDColor GetTransparencyColor(CPDTextBox&, void*, tagPDAnimObject*) { return kPDTransparencyKeyColor; }
  virtual void OnGrayScale(CPDTextBox&, uint8_t) {}

  // Colours: the list from the group's running position; used is the
  // number of entries taken. GetCurColor's block is PDAllocMem'd, freed by
  // the caller; null with count 0 for none.
  virtual void ResetColor(CPDTextBox&, tagPDColor*, uint32_t, uint32_t& used, uint16_t, tagPDAnimObject*) {
    used = 0;
  }
  virtual tagPDColor* GetCurColor(CPDTextBox&, uint32_t& count, uint16_t, tagPDAnimObject*) {
    count = 0;
    return nullptr;
  }

  // Fonts and bullets of property effects. The arrays are PDAllocMem'd,
  // freed by the caller; null with count 0 for none.
  virtual void ResetFontWeight(CPDTextBox&, const uint16_t*, uint32_t, tagPDAnimObject*) {}
  virtual uint16_t* GetFontWeight(CPDTextBox&, uint32_t& count, tagPDAnimObject*) {
    count = 0;
    return nullptr;
  }
  virtual void ResetFontStyle(CPDTextBox&, uint8_t, uint8_t, tagPDAnimObject*) {}
  virtual uint8_t GetFontStyle(CPDTextBox&, uint8_t, tagPDAnimObject*) { return 0; }
  virtual void ResetFontName(CPDTextBox&, const uint32_t*, uint32_t, uint8_t, tagPDAnimObject*) {}
  virtual uint32_t* GetFontName(CPDTextBox&, uint32_t& count, uint8_t, tagPDAnimObject*) {
    count = 0;
    return nullptr;
  }
  virtual void ResetFontSize(CPDTextBox&, float, float, tagPDAnimObject*) {}
  virtual void ResetBulletFormat(CPDTextBox&, tagPDBulletFormat&, uint8_t, tagPDAnimObject*) {}
  virtual tagPDBulletFormat GetCurBulletFormat(CPDTextBox&, uint8_t, tagPDAnimObject*) { return {}; }

  virtual void DrawXP(CPDTextBox&, void*, uint8_t, tagPDAnimObject*, CPDWbPage*) {}
  virtual void DrawXP(CPDTextBox&, void*, uint8_t, const PDAnimObjectList&, CPDWbPage*) {}
  virtual tagPDRect GetOrgDrawingRectXP(CPDTextBox&) { return {}; }
  virtual tagPDRect GetCurDrawingRectXP(CPDTextBox&, tagPDAnimObject*, uint8_t) { return {}; }
  virtual tagPDRect GetCurDrawingRectWithOrgRotation(CPDTextBox&, tagPDAnimObject*) { return {}; }

  virtual tagPDPoint ParagraphOrgAnimCenter(CPDParagraph&) { return {}; }
  virtual tagPDPoint ParagraphCurAnimCenter(CPDParagraph&) { return {}; }
  virtual tagPDPoint TextUnitOrgAnimCenter(CPDTextUnit&) { return {}; }
  virtual tagPDPoint TextUnitCurAnimCenter(CPDTextUnit&) { return {}; }
};

// The ops in force (never null). Setting null puts the neutral ones back;
// the caller keeps ownership of what it sets.
CPDTextBoxAnimOps& PDTextBoxAnimOps();
void PDSetTextBoxAnimOps(CPDTextBoxAnimOps* ops);
