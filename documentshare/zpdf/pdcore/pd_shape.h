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
#include "documentshare/zpdf/pdcore/pd_object.h"
#include "documentshare/zpdf/pddata/pd_type.h"

class CPDFillFormat;
class CPDStrokeLineFormat;
class CPDShadowFormat;
class CPDThreeDFormat;
class CPDTextBox;
class CPDShapeGroup;
struct tagPDShadowFormat;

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
  bool HasShadowFormat() const { return m_rec.shadowID != kNoID && (m_rec.shapeFlag & kFlagShadow) != 0; }
  bool HasThreeDFormat() const { return m_rec.shadowID != kNoID && (m_rec.shapeFlag & kFlagThreeD) != 0; }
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
  void SetVisibility(unsigned char v) { m_bVisibility = v; }
  unsigned char GetVisibility(void* animation = nullptr) const {
    (void)animation;
    return m_bVisibility;
  }

  // Un-animated values: saved once, while adopted; the writers restore
  // them first.
  void SaveProperties();
  void RestoreProperties();
  tagPDPoint GetOrgPosition() const { return m_ptOrgPosition; }
  tagPDSize GetOrgSize() const { return m_szOrgSize; }
  float GetOpacity() const { return m_fOpacity; }
  bool ArePropertiesSaved() const { return m_bPropertiesSaved != 0; }
  // The centre of the initial rectangle (saved first; cached, a centre of
  // (0, 0) is computed again).
  tagPDPoint GetOrgAnimCenter();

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

 private:
  // One format kind's two cached pointers.
  template <class F>
  struct Slot {
    F* current = nullptr;
    F* page = nullptr;
    // Deletes a private copy and points back at the page's object.
    void Restore();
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
  tagPDPoint m_ptOrgPosition{};
  tagPDSize m_szOrgSize{};
  int16_t m_nOrgRotation = 0;
  tagPDPoint m_ptOrgRefPosition{};
  tagPDSize m_szOrgRefSize{};
  float m_fOpacity = 1.0f;
  unsigned char* m_pMaskBits = nullptr;  // PDAllocMem
  unsigned char m_bPropertiesSaved = 0;
  tagPDPoint m_ptOrgAnimCenter{};
};
