// The base of every shape kind on a page (object type 81): the shape
// record, the formats and text box it names (resolved by id on first use
// and cached), the placement its group gives it, the display-bound cache,
// dim and hide state, and the un-animated values the writers restore.
//
// The page's object tables own a shape; one group adopts and places it.
// The shape owns only the private format copies that dimming makes.
// Stored body, both forms: kind, flag, width, height, rotation (i16), fill,
// line, shadow-or-3-D and text box ids (u32); a kind's data follows it.
#pragma once

#include <cstdint>

#include "documentshare/image/gem_types.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_ppt_records.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_object.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

class CPDFillFormat;
class CPDStrokeLineFormat;
class CPDShadowFormat;
class CPDThreeDFormat;
class CPDTextBox;
class CPDShapeGroup;
struct tagPDShadowFormat;
struct tagPDThreeDFormat;
struct tagPDFillFormat;
struct tagPDStrokeLineFormat;

struct tagPDShape {
  unsigned char shapeType;  // 0 general, 1 auto shape, 13 picture, 16 media
  unsigned char shapeFlag;  // kFlag* bits
  tagPDSize size;           // twips
  int16_t rotation;         // tenths of a degree
  uint32_t fillID;
  uint32_t lineID;
  uint32_t shadowID;  // shadow or 3-D format, by the flag bits
  uint32_t textBoxID;
};

class CPDShape : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 81;
  static constexpr uint32_t kNoID = 0xFFFFFFFFu;
  static constexpr unsigned long kBodySize = 24;
  enum : unsigned char {
    kFlagShadow = 0x01,
    kFlagThreeD = 0x02,
    kFlagFlipH = 0x04,
    kFlagFlipV = 0x08,
    kFlagFromMetafile = 0x10,
    kFlagInvisible = 0x20,
    kFlagWasPicture = 0x40,
    kFlagGeneralClip = 0x80,
  };

  CPDShape();
  ~CPDShape() override;
  CPDShape(const CPDShape&) = delete;
  CPDShape& operator=(const CPDShape&) = delete;

  // Record framing.
  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  unsigned long GetSerializeSize() override { return 44; }
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  bool Do_Read_Early(CPDArchive& ar) override;
  bool Do_Write_Early(CPDArchive& ar) override;
  // The base body alone, no header; the kinds add their data after it.
  bool ReadShapeBody(CPDArchive& ar);
  void WriteShapeBody(CPDArchive& ar);
  // Reads a header in the mode's form and the base body, leaving the
  // archive where a kind's data begins (the factory peeks the auto-shape
  // type there).
  bool ReadShapeObjectFromArchive(CPDArchive& ar, CPDDocument& doc, unsigned char mode);

  // Drawing at the group's placement; the base draws nothing. context
  // points to the current GraphicContext pointer. The renderer's result.
  virtual bool Draw(void* context, tagPDPoint placement, CPDWbPage* page);
  using CPDObject::Draw;
  virtual unsigned char GetAutoShapeType() { return 255; }
  // The point data in place (a polyline's), for the quick-start page's
  // restore; none for other kinds.
  virtual tagPDPoint16* GetInternalDataForCentQs(unsigned long& count) {
    count = 0;
    return nullptr;
  }

  // Record fields.
  unsigned char GetShapeType() const { return m_rec.shapeType; }
  unsigned char GetShapeFlag() const { return m_rec.shapeFlag; }
  tagPDSize& GetShapeSize() { return m_rec.size; }
  int16_t GetShapeRotation() const { return m_rec.rotation; }
  unsigned long GetShapeFillID() const { return m_rec.fillID; }
  unsigned long GetShapeStrokeLineID() const { return m_rec.lineID; }
  unsigned long GetShapeShadowID() const { return m_rec.shadowID; }
  unsigned long GetShapeThreeDID() const { return m_rec.shadowID; }
  unsigned long GetTextBoxID() const { return m_rec.textBoxID; }
  void SetShapeType(unsigned char v) { m_rec.shapeType = v; }
  void SetShapeFlag(unsigned char v) { m_rec.shapeFlag = v; }
  void SetShapeSize(const tagPDSize& v) { m_rec.size = v; }
  void SetShapeRotation(int16_t v) { m_rec.rotation = v; }
  void SetShapeFillID(unsigned long id) { m_rec.fillID = static_cast<uint32_t>(id); }
  void SetShapeStrokeLineID(unsigned long id) { m_rec.lineID = static_cast<uint32_t>(id); }
  void SetShapeShadowID(unsigned long id) { m_rec.shadowID = static_cast<uint32_t>(id); }
  void SetShapeThreeDID(unsigned long id) { m_rec.shadowID = static_cast<uint32_t>(id); }
  void SetTextBoxID(unsigned long id) { m_rec.textBoxID = static_cast<uint32_t>(id); }
  tagPDShape& GetPDShapeStru() { return m_rec; }
  // The record as stored: the ids that formats of the shape's own replaced
  // put back.
  tagPDShape StoredRecord() const;
  void SetPDShapeStru(const tagPDShape& rec) { m_rec = rec; }

  // Placement and group.
  tagPDPoint& GetShapePosition() { return m_ptPosition; }
  void SetShapePosition(const tagPDPoint& p) { m_ptPosition = p; }
  tagPDPoint GetShapeCentroid() const { return m_ptCentroid; }
  void SetShapeCentroid(tagPDPoint p) { m_ptCentroid = p; }
  CPDShapeGroup* GetShapeGroup() const { return m_pShapeGroup; }
  void SetShapeGroup(CPDShapeGroup* group) { m_pShapeGroup = group; }
  bool IsShapeGeneralClip() const { return m_rec.shapeType == 0 && (m_rec.shapeFlag & kFlagGeneralClip) != 0; }
  void SetShapeGeneralClip() {
    if (m_rec.shapeType == 0) m_rec.shapeFlag |= kFlagGeneralClip;
  }
  void SetCustomDrawFlag(unsigned char v) { m_bCustomDraw = v; }
  unsigned char GetCustomDrawFlag() const { return m_bCustomDraw; }

  // Formats and text box, by id, resolved on the page given (else the
  // document's current page) on first use.
  bool HasFillFormat() const { return m_rec.fillID != kNoID; }
  bool HasStrokeLineFormat() const { return m_rec.lineID != kNoID; }
  bool HasShadowFormat() const {
    return m_own[kPartShadow - 1] != 0 || (m_rec.shadowID != kNoID && (m_rec.shapeFlag & kFlagShadow) != 0);
  }
  bool HasThreeDFormat() const {
    return m_own[kPartThreeD - 1] != 0 || (m_rec.shadowID != kNoID && (m_rec.shapeFlag & kFlagThreeD) != 0);
  }
  bool HasTextBox() const { return m_rec.textBoxID != kNoID; }
  CPDFillFormat* GetCPDFillFormat(CPDWbPage* page);
  CPDFillFormat* GetCPDFillFormatOrg(CPDWbPage* page);
  CPDStrokeLineFormat* GetCPDStrokeLineFormat(CPDWbPage* page);
  CPDStrokeLineFormat* GetCPDStrokeLineFormatOrg(CPDWbPage* page);
  CPDShadowFormat* GetCPDShadowFormat(CPDWbPage* page);
  CPDShadowFormat* GetCPDShadowFormatOrg(CPDWbPage* page);
  CPDThreeDFormat* GetCPDThreeDFormat(CPDWbPage* page);
  CPDThreeDFormat* GetCPDThreeDFormatOrg(CPDWbPage* page);
  CPDTextBox* GetCPDTextBox(CPDWbPage* page);
  // A filled or outlined frame shows.
  bool IsVisibleFrame();
  virtual bool DrawTextBox(void* context, CPDWbPage* page);

  // Display bounds, twips, cached at the first request (all zero: not yet
  // computed): the shape with its outline and shadow, and with its text
  // box too.
  void SetDisplayBoundRect();
  virtual tagPDRect GetDisplayBoundRect();
  tagPDRect GetShapeDisplayBoundRect();
  // Rotation, line, shadow and 3-D, in this order.
  void InflateDisplayBoundRect(tagPDRect* rect);
  virtual void InflateByRotation(tagPDRect* rect);
  virtual void InflateByLineFormat(tagPDRect* rect);
  virtual void InflateByShadowFormat(tagPDRect* rect);
  virtual void InflateByThreeDFormat(tagPDRect* rect);
  // The rectangle grows to hold the shadow outline of the points; it is
  // left as it was when no outline can be made.
  static void ComputeBoundedRectByShadow(const tagGemIntPoint* points, unsigned int count,
                                         const tagPDShadowFormat& shadow, tagGemIntPoint centre, int16_t rotation,
                                         tagPDRect* rect);
  static float PDRotationToWindowsRotation(int16_t tenths);
  static float ConvertPDPercentToPPTPercent(int32_t percent);

  // Dim and hide (requested through the group).
  virtual void Dim(tagPDColor colour);
  virtual void UnDim();
  void Hide();
  void UnHide();
  bool IsDimed() const { return m_bDimmed != 0; }
  bool IsHidden() const { return m_bHidden != 0; }

  // ---- animatable state ----
  // What animations change while a page is shown; the stored record never
  // holds it. The snapshot (original values) is taken once, while the shape
  // is in a group; moves, scales and turns act on the group's reference
  // frame and AdjustLocation derives the live geometry from it, so effects
  // do not compound. The writers restore the snapshot first.
  virtual void SetVisibility(unsigned char visible, tagPDAnimObject* anim = nullptr);
  virtual unsigned char GetVisibility(tagPDAnimObject* anim = nullptr) const;
  // Bounding box of the rectangle turned about the centre (tenths).
  virtual void InflateByRotationXP(tagPDRect* rect, int16_t angle, tagPDPoint& centre);
  virtual tagPDRect GetCurDrawingRectXP(unsigned char withSkew);
  virtual tagPDRect GetOrgDrawingRectXP();
  virtual tagPDRect GetCurDrawingRectWithOrgRotation();
  // The animated state (original: the snapshot, drawn even when hidden);
  // the base draws nothing.
  virtual void DrawXP(void* context, tagPDPoint offset, unsigned char original, tagPDAnimObject* anim,
                      CPDWbPage* page);
  // The stored colour; the key colour on first use.
  virtual tagPDColor GetTransparencyColor(void* context, tagPDAnimObject* anim);
  // Nothing (and no snapshot) without a group.
  virtual void SaveProperties();
  virtual void RestoreProperties();
  virtual void SetAnimStatus(unsigned char bits, unsigned char on, tagPDAnimObject* anim);
  virtual unsigned char GetAnimStatus(unsigned char bits, tagPDAnimObject* anim);
  virtual unsigned char GetAnimStatus(tagPDAnimObject* anim);
  // Mask sized by the original drawing rectangle in device pixels; once.
  virtual void InitializeDrawingMask(void* context, unsigned char invert, tagPDAnimObject* anim);
  virtual void UninitializeDrawingMask(tagPDAnimObject* anim);
  // Refused (false) for bits other than the held ones or sides beyond them.
  virtual bool SetDrawingMask(const tagPDDrawingMask& mask, tagPDAnimObject* anim);
  virtual tagPDDrawingMask GetDrawingMask(tagPDAnimObject* anim);
  virtual void ResetOpacity(float opacity, tagPDAnimObject* anim);
  virtual float GetOpacity(tagPDAnimObject* anim = nullptr);
  virtual void ResetSkew(int16_t x, int16_t y, tagPDAnimObject* anim);
  virtual int16_t* GetSkew(tagPDAnimObject* anim);
  virtual void Offset(int32_t dx, int32_t dy, tagPDAnimObject* anim);
  virtual tagPDPoint GetOrgPosition();
  virtual tagPDPoint GetOrgRefPosition();
  virtual tagPDPoint GetCurRefPosition();
  virtual void Scale(float sx, float sy, tagPDAnimObject* anim);
  virtual void ScaleLine(float sx, float sy);
  virtual void ScaleFill(float sx, float sy);
  virtual tagPDSize GetOrgSize();
  virtual tagPDSize GetOrgRefSize();
  virtual tagPDSize GetCurRefSize();
  virtual void Rotate(int16_t angle, tagPDAnimObject* anim);
  virtual int16_t GetOrgRotation();
  virtual int16_t GetOrgRefRotation();
  virtual int16_t GetCurRefRotation();
  // Centre of the snapshot rectangle (cached; (0, 0) is computed again),
  // and that centre moved with the reference frame.
  virtual tagPDPoint GetOrgAnimCenter();
  virtual tagPDPoint GetCurAnimCenter();
  // What an animation turns and scales about: the group's centre for the
  // whole object, the shape's own for the shape alone, else (0, 0).
  virtual tagPDPoint CalcOrgAnimCenter(tagPDAnimObject* anim);
  virtual tagPDPoint CalcCurAnimCenter(tagPDAnimObject* anim);
  virtual void AdjustLocation(tagPDAnimObject* anim);
  virtual tagDMatrix DMatrixGet(tagPDAnimObject* anim);
  bool ArePropertiesSaved() const { return m_bPropertiesSaved != 0; }
  unsigned char GetSavedPropertiesFlagForCentQs() const { return m_bPropertiesSaved; }
  void SetSavedPropertiesFlagForCentQs(unsigned char flag) { m_bPropertiesSaved = flag; }
  // The original geometry the quick-start page puts back.
  void SetOrgPosOfShapeForCentQs(tagPDPoint p) { m_ptOrgPosition = p; }
  void SetOrgSizeOfShapeForCentQs(tagPDSize s) { m_szOrgSize = s; }
  // Overwrites the snapshot position (picture bullets).
  void SetShapeOrgPosition(const tagPDPoint& p) { m_ptOrgPosition = p; }
  // Moves every edge 90 twips outward, then orders the rectangle.
  static void InflateByError(tagPDRect* rect);

  // ---- format animation ----
  // Changes go to private copies of the page's formats (made on the first
  // change); restoring drops them. A format the shape lacks makes its slot
  // or part a no-op; only FaceOn makes missing ones.
  // Colour slots of `which`, in this order, one list entry each.
  enum : uint16_t {
    kSlotFill = 0x0001,
    kSlotLine = 0x0002,
    kSlotShadow = 0x0004,
    kSlotThreeD = 0x0008,
    kSlotFillFore = 0x0040,
    kSlotFillBack = 0x0080,
    kSlotLineFore = 0x0100,
    kSlotLineBack = 0x0200,
    kSlotForceFill = 0x1000,  // with kSlotFill: a fill that is off too
    kSlotForceLine = 0x2000,  // with kSlotLine: a line that is off too
  };
  // Part codes of the face operations; part bits of the transparency ones.
  enum : uint8_t { kPartFill = 1, kPartLine = 2, kPartShadow = 3, kPartThreeD = 4 };
  enum : uint8_t { kTransFill = 0x01, kTransLine = 0x02 };
  // count: the entries available from colours on. With one entry every
  // slot uses it; otherwise slot n uses entry n and index returns the
  // number used; entries past count are never read. The key colour keeps
  // (restores) the stored fill or line.
  virtual void ResetColor(tagPDColor* colours, uint32_t count, uint32_t& index, uint16_t which,
                          tagPDAnimObject* anim);
  // A PDAllocMem block the caller frees; null with count 0 for none.
  virtual tagPDColor* GetCurColor(uint32_t& count, uint16_t which, tagPDAnimObject* anim);
  // Grey (0) or back to colour (non-zero).
  virtual void OnGrayScale(uint8_t restore);
  virtual void GrayScaleLine(uint8_t restore);
  virtual void GrayScaleFill(uint8_t restore);
  virtual void GrayScaleShadow(uint8_t) {}
  virtual void GrayScale3D(uint8_t) {}
  virtual void SaveFillFormat() {}
  virtual void ResetFillFormat(tagPDFillFormat&, uint8_t) {}
  virtual void RestoreFillFormat();
  virtual void SaveLineFormat() {}
  virtual void ResetLineFormat(tagPDStrokeLineFormat& format, uint8_t fields);
  virtual void RestoreLineFormat();
  virtual void SaveShadowFormat() {}
  // Field bits: 0x01 type, 0x02 colour, 0x04 x offset, 0x08 y offset,
  // 0x10 transparency.
  virtual void ResetShadowFormat(tagPDShadowFormat& format, uint8_t fields);
  virtual tagPDShadowFormat GetCurShadowFormat();
  virtual void RestoreShadowFormat();
  virtual void SaveThreeDFormat() {}
  virtual void ResetThreeDFormat(tagPDThreeDFormat&, uint8_t) {}
  virtual void RestoreThreeDFormat();
  // 0 opaque .. 100 fully transparent; 100 when neither part exists.
  virtual void ResetTransparency(uint8_t value, uint8_t parts, tagPDAnimObject* anim);
  virtual uint8_t GetCurTransparency(uint8_t parts, tagPDAnimObject* anim);
  virtual void FaceOffAttribute(uint8_t part, uint8_t on, tagPDAnimObject* anim);
  virtual uint8_t GetFace(uint8_t part, tagPDAnimObject* anim);
  virtual void FaceOn(uint8_t part, tagPDAnimObject* anim);
  virtual void FaceOff(uint8_t part, tagPDAnimObject* anim);
  // A format of the shape's own for a part it lacks (once each): fully
  // transparent, ready for a fill, line or transparency effect. The stored
  // record keeps its ids: writers put the stored ones back.
  virtual void NewFillFormat();
  virtual void NewLineFormat();
  virtual void NewShadowFormat();
  virtual void NewThreeDFormat();
  // Picture attributes (field bits 0x01 contrast, 0x02 brightness, 0x08
  // colour mode); only pictures have them.
  virtual void ResetPictureAtrr(uint32_t, uint8_t) {}
  virtual uint32_t GetCurPictureAtrr(uint8_t) { return 0; }
  virtual void SetPictureContrast(float) {}

 protected:
  // A kind's data after the base body. budget: the body's bytes in the
  // current form (0 early), start: where the body began.
  virtual bool ReadKindData(CPDArchive& ar, bool current, long start, unsigned long budget);
  virtual void WriteKindData(CPDArchive& ar, bool current);
  // The gate of the kinds' drawing: a hidden shape draws only while its
  // group builds, never without a group; an invisible one never.
  bool PassesDrawGate() const;
  // The centre a kind draws about: the stored one once after an entry
  // effect set the custom draw flag, else placement plus half the size
  // (halved by shift, or by division for the point-list kinds); stored.
  tagPDPoint TakeDrawCentroid(tagPDPoint placement, bool byShift);

  tagPDShape m_rec{};

  // What an animated drawing uses: the snapshot geometry in the original
  // state, else the current one; draw is false for a hidden shape in the
  // current state. Takes the snapshot first.
  struct AnimFrame {
    tagPDPoint position;
    tagPDSize size;
    int16_t rotation;
    bool draw;
  };
  AnimFrame BeginDrawXP(unsigned char original, tagPDAnimObject* anim);
  // The formats an animated drawing passes: the stored ones in the
  // original state, else the current ones.
  CPDFillFormat* FillXP(unsigned char original, CPDWbPage* page);
  CPDStrokeLineFormat* LineXP(unsigned char original, CPDWbPage* page);
  CPDShadowFormat* ShadowXP(unsigned char original, CPDWbPage* page);
  CPDThreeDFormat* ThreeDXP(unsigned char original, CPDWbPage* page);
  // The current drawing rectangle grown from a frame: turned by the
  // current rotation for every kind, then the formats' margins (not for
  // the general kind) and the skew.
  tagPDRect CurDrawingRectFrom(tagPDRect frame, unsigned char withSkew);

 private:
  // One format kind's two cached pointers.
  template <class F>
  struct Slot {
    F* current = nullptr;
    F* page = nullptr;
    // Deletes a private copy and points back at the page's object.
    void Restore() {
      if (current != nullptr && current != page) delete current;
      current = page;
    }
    // The same, only when the page's object exists (an own format stays).
    void RestoreToOriginal() {
      if (page != nullptr) Restore();
    }
    // The current object made a private copy of the page's one.
    F* MakePrivate() {
      if (current != nullptr && current == page) current = page->Clone().release();
      return current;
    }
  };
  CPDWbPage* LookupPage(CPDWbPage* page) const;
  template <class F>
  F* Resolve(Slot<F>& slot, bool org, bool present, uint32_t id, unsigned short type, CPDWbPage* page);
  // The page's object of that id and type (any type for 0).
  CPDIDObject* Lookup(CPDWbPage* page, uint32_t id, unsigned short type) const;

  CPDShapeGroup* m_pShapeGroup = nullptr;
  Slot<CPDFillFormat> m_fill;
  Slot<CPDStrokeLineFormat> m_line;
  Slot<CPDShadowFormat> m_shadow;
  Slot<CPDThreeDFormat> m_threeD;
  CPDTextBox* m_pTextBox = nullptr;

 protected:
  tagPDRect m_rcDisplayBound{};
  tagPDRect m_rcShapeDisplayBound{};

 private:
  tagPDPoint m_ptPosition{};
  tagPDPoint m_ptCentroid{};
  unsigned char m_bDimmed = 0;
  unsigned char m_bHidden = 0;
  unsigned char m_bCustomDraw = 0;
  unsigned char m_bVisibility = 1;

  // Animatable state.
  tagPDColor m_transColor{};
  unsigned char m_bAnimStatus = 0;
  CPDDrawingMaskHolder m_mask;
  float m_fOpacity = 1.0f;
  int16_t m_skew[2] = {0, 0};
  tagPDPoint m_ptOrgPosition{};
  tagPDSize m_szOrgSize{};
  tagPDPoint m_ptOrgAnimCenter{};
  tagPDPoint m_ptOrgRefPosition{};
  tagPDSize m_szOrgRefSize{};
  tagPDPoint m_ptCurRefPosition{};
  tagPDSize m_szCurRefSize{};
  int16_t m_nOrgRotation = 0;
  int16_t m_nOrgRefRotation = 0;
  int16_t m_nCurRefRotation = 0;
  unsigned char m_bPropertiesSaved = 0;
  // Format animation: kinds saved when a part went off or became a plain
  // colour, own-format flags and the ids the own formats replaced.
  unsigned char m_savedKind[4] = {0, 0, 0, 0};
  unsigned char m_own[4] = {0, 0, 0, 0};
  uint32_t m_ownReplacedID[4] = {kNoID, kNoID, kNoID, kNoID};
};
