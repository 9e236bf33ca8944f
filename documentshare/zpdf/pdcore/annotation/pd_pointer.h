// The pointer mark (type 72): an arrow labelled with the participant's
// name, in the participant's colour, painted into a kept off-screen image
// and copied onto the page (turned with the page). Made by its owners,
// never by the object factory; never hit. Two-byte size field.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "documentshare/zpdf/pdcore/annotation/pd_annot_records.h"
#include "documentshare/zpdf/pdcore/annotation/pd_annotation.h"
#include "platform/gfx/bitmap_context.h"
#include "platform/gfx/color.h"

class GraphicContext;


class CPDPointer : public CPDAnnotKind<CPDPointer> {
 public:
  static constexpr unsigned short kType = 72;
  static constexpr unsigned char kSizeWidth = 2;

  CPDPointer() { SetObjectType(kType); }
  ~CPDPointer() override;
  CPDPointer(const CPDPointer&) = delete;
  CPDPointer& operator=(const CPDPointer&) = delete;

  unsigned long GetSerializeSize() override { return 22 + m_nLabelLen; }
  void GetBound(tagPDRect& rect) override;
  bool HitTest(long, long, unsigned long) override { return false; }
  using CPDObject::Draw;
  void Draw(void* target, CPDWbPage* page) override;
  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  // The early form's label runs to the record's end.
  bool Do_Read_Early(CPDArchive& ar) override;
  bool Do_Write_Early(CPDArchive& ar) override;

  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);

  virtual void DrawPointerArrow(GraphicContext* gc, int W, int H);
  virtual void DrawLaserPointer(GraphicContext*, int, int) {}
  virtual int CreatePointerBitmap() { return 0; }
  virtual void CalcPointerSize(long& W, long& H, long& labelX, long& labelY);
  virtual void SetPointerColor(unsigned long colour);

  void SetPDPointerStru(const tagPDPointer& rec) {
    m_rec = rec;
    SetObjectType(kType);
  }
  // Takes ownership of units (from PDAllocMem).
  void SetPDPointerTextData(unsigned short* units, unsigned long count);
  void SetPointShapeID(unsigned char id) { m_rec.shapeID = id; }
  unsigned char GetPointShapeID() const { return m_rec.shapeID; }

  const tagPDPointer& GetRecord() const { return m_rec; }
  const unsigned short* GetLabel() const { return m_pLabel; }
  unsigned long GetLabelLength() const { return m_nLabelLen; }
  // The label as shown: more than 12 units become the first 12 and "...".
  std::string LabelText() const;
  // White, or black on the light palette colours.
  static platform::gfx::Color LabelColor(unsigned char r, unsigned char g, unsigned char b);
  const platform::gfx::BitmapContext* GetPointerImage() const { return m_image.get(); }
  const platform::gfx::BitmapContext* GetTurnedImage() const { return m_turned.get(); }

 private:
  platform::gfx::BitmapContext* createGWBuffer(int W, int H);
  platform::gfx::BitmapContext* createGWRotateBuffer(int W, int H);
  bool ReadLabel(CPDArchive& ar, unsigned long bytes);

  tagPDPointer m_rec{};
  unsigned short* m_pLabel = nullptr;
  uint32_t m_nLabelLen = 0;
  tagPDRect m_drawn{};
  std::unique_ptr<platform::gfx::BitmapContext> m_image;
  std::unique_ptr<platform::gfx::BitmapContext> m_turned;
};
