// Picture shapes (shape type 13: a bitmap of the document in the shape's
// frame, with crop, colour mode, brightness, contrast and a transparent
// colour) and media shapes (16: a sound or movie on the page). Both draw
// through the renderer's facade; a picture in a dimmed group draws as a
// plain rectangle in the dim colour.
//
// Picture body, both forms (22 bytes): transparent colour (3 x u8), two
// carried u16, crop left, top, right, bottom (i16), colour mode,
// brightness, contrast (u8), bitmap id (u32). Media body: kind (u8), and
// for kinds 1 and 2 the object id (u32).
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"

class CPDParagraph;
class CPDTextUnit;

struct tagPDShapePicture {
  tagPDColor transparentColor;  // in force with mode bit 0x10
  uint16_t carried1, carried2;  // kept as read
  int16_t cropLeft, cropTop, cropRight, cropBottom;  // twips
  uint8_t mode;        // low nibble the colour mode
  uint8_t brightness;  // percent
  uint8_t contrast;    // percent
  uint32_t bitmapId;   // 0xFFFFFFFF none
};

struct tagPDShapeMedia {
  uint8_t kind;  // 1 sound, 2 movie, 4 without an object
  uint32_t id;
};

class CPDShapePicture : public CPDShape {
 public:
  static constexpr uint32_t kNoBitmap = 0xFFFFFFFFu;
  CPDShapePicture() { SetShapeType(13); }
  unsigned long GetSerializeSize() override { return CPDShape::GetSerializeSize() + 24; }
  void SetPDShapePictureStru(const tagPDShapePicture& rec) { m_pic = rec; }
  tagPDShapePicture* GetPDShapePictureStru() { return &m_pic; }
  bool Draw(void* context, tagPDPoint placement, CPDWbPage* page) override;

  void DrawXP(void* context, tagPDPoint offset, unsigned char original, tagPDAnimObject* anim,
              CPDWbPage* page) override;
  // A bullet follows its paragraph or text unit for text targets.
  tagPDPoint CalcOrgAnimCenter(tagPDAnimObject* anim) override;
  tagPDPoint CalcCurAnimCenter(tagPDAnimObject* anim) override;

  // Picture attributes effects change: field bits 0x01 contrast, 0x02
  // brightness, 0x08 colour mode (given with bit 0x10). Clears the
  // contrast override. The record written keeps the stored attributes.
  void ResetPictureAtrr(uint32_t value, uint8_t fields) override;
  // Contrast while an animation drives it, until the next reset.
  void SetPictureContrast(float contrast) override {
    m_fCurContrast = contrast;
    m_bChangingContrast = 1;
  }
  uint32_t GetCurPictureAtrr(uint8_t field) override;
  bool bIsChangingContrast() const { return m_bChangingContrast != 0; }
  float GetCurContrast() const { return m_fCurContrast; }
  // The bullet this picture is, when it is one.
  void SetParagraph(CPDParagraph* paragraph) { m_pParagraph = paragraph; }
  void SetTextUnit(CPDTextUnit* unit) { m_pTextUnit = unit; }

 protected:
  bool ReadKindData(CPDArchive& ar, bool current, long start, unsigned long budget) override;
  void WriteKindData(CPDArchive& ar, bool current) override;

 private:
  tagPDShapePicture m_pic{};
  // The stored mode, brightness and contrast once an effect changed one.
  bool m_bAttrsChanged = false;
  uint8_t m_storedAttrs[3] = {0, 0, 0};
  unsigned char m_bChangingContrast = 0;
  float m_fCurContrast = 0.5f;
  CPDParagraph* m_pParagraph = nullptr;
  CPDTextUnit* m_pTextUnit = nullptr;
};

class CPDShapeMedia : public CPDShape {
 public:
  CPDShapeMedia() { SetShapeType(16); }
  unsigned long GetSerializeSize() override { return CPDShape::GetSerializeSize() + 8; }
  void SetPDShapeMediaStru(const tagPDShapeMedia& rec) { m_media = rec; }
  tagPDShapeMedia* GetPDShapeMediaStru() { return &m_media; }
  bool Draw(void* context, tagPDPoint placement, CPDWbPage* page) override;
  void DrawXP(void* context, tagPDPoint offset, unsigned char original, tagPDAnimObject* anim,
              CPDWbPage* page) override;

 protected:
  bool ReadKindData(CPDArchive& ar, bool current, long start, unsigned long budget) override;
  void WriteKindData(CPDArchive& ar, bool current) override;

 private:
  tagPDShapeMedia m_media{};
};
