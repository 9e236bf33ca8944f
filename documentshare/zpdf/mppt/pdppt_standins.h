// Stand-ins for neighbours the renderer's entries use that are not built
// yet: the picture and media shapes' stored records, the text box's
// shadow, the slide transition engine, the older shape painter and the
// viewer's twip-to-pixel conversion. Each is the least the entries need;
// replace them when their own components land.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/mppt/pdpptrn.h"
#include "documentshare/zpdf/mppt/pdtransit.h"
#include "documentshare/zpdf/pdcore/pd_object.h"

class CPDShapeGroup;
class CPDTextBox;
class CPDWbPage;
struct tagPDAnimObject;

// Stand-in: the stored record of a picture shape.
struct tagPDShapePictureStru {
  tagPDColor transparentColor;
  int16_t cropLeft, cropTop, cropRight, cropBottom;  // twips
  uint8_t mode;        // low nibble colour mode; 0x10: the transparent colour applies
  uint8_t brightness;  // percent
  uint8_t contrast;    // percent
  int32_t bitmapId;    // -1 none
};

// Stand-in: a picture shape holding its stored record and its contrast
// animation state.
class CPDShapePicture : public CPDIDObject {
 public:
  tagPDShapePictureStru* GetPDShapePictureStru() { return m_bHasRecord ? &m_rec : nullptr; }
  void SetPDShapePictureStru(const tagPDShapePictureStru& rec) {
    m_rec = rec;
    m_bHasRecord = true;
  }
  bool bIsChangingContrast() const { return m_bChangingContrast; }
  float GetCurContrast() const { return m_fContrast; }
  void SetChangingContrast(bool on, float contrast) {
    m_bChangingContrast = on;
    m_fContrast = contrast;
  }

 private:
  tagPDShapePictureStru m_rec{};
  bool m_bHasRecord = false;
  bool m_bChangingContrast = false;
  float m_fContrast = 0;
};

// Stand-in: the stored record of a media shape.
struct tagPDShapeMediaStru {
  uint8_t kind;  // 1 sound, 2 video, 4 other
  uint32_t id;
};

class CPDShapeMedia : public CPDIDObject {
 public:
  tagPDShapeMediaStru* GetPDShapeMediaStru() { return m_bHasRecord ? &m_rec : nullptr; }
  void SetPDShapeMediaStru(const tagPDShapeMediaStru& rec) {
    m_rec = rec;
    m_bHasRecord = true;
  }

 private:
  tagPDShapeMediaStru m_rec{};
  bool m_bHasRecord = false;
};

namespace pptstandin {

// The text box's shadow: draws nothing; counts its calls for tests.
int TextBoxShadow(CPDTextBox* box, void* target, tagPDAnimObject* anim, CPDWbPage* page);
int TextBoxShadowCalls();
void ResetTextBoxShadowCalls();

// The page's transition side until the page carries it: the header's
// transition record and size; the step callback shows nothing and answers
// 1.
class TransitionPageOf final : public CPDTransitionPage {
 public:
  explicit TransitionPageOf(CPDWbPage* page) : m_pPage(page) {}
  const tagPDTransition* GetPageTransition() override;
  unsigned short GetPageWidth() override;
  unsigned short GetPageHeight() override;
  using CPDTransitionPage::OnAfterTransitingOneStepCallback;
  unsigned long OnAfterTransitingOneStepCallback(tagPDRect*, void*, unsigned long) override { return 1; }
  unsigned long OnAfterTransitingOneStepCallback(const tagPDTransitionShape&, void*, unsigned long) override {
    return 1;
  }

 private:
  CPDWbPage* m_pPage;
};

// The entry-effect engine: 1.
int AnimateShapeGroup(CPDShapeGroup* group, unsigned short effect, void* a, CPDWbPage* page, void* b);

// The older painter: draws nothing, answers 1; counts its calls for tests.
int WindowsPlayPicture(GraphicContext* gc, tagPDPptShapePicture& picture, tagPDPptFillFormat& fill,
                       tagPDPptLineFormat& line, tagPDPptShadowFormat& shadow);
int WindowsPlayMedia(GraphicContext* gc, tagPDPptShapeMedia& media, tagPDPptFillFormat& fill,
                     tagPDPptLineFormat& line, tagPDPptShadowFormat& shadow);
int WindowsPlayMediaEx(GraphicContext* gc, tagPDPptShapeMedia& media, tagPDPptFillFormat& fill,
                       tagPDPptLineFormatEx& line, tagPDPptShadowFormat& shadow);
struct OldPainterCalls {
  int picture = 0, media = 0, mediaEx = 0;
};
OldPainterCalls GetOldPainterCalls();
void ResetOldPainterCalls();

// The viewer's conversion with its zoom and view extent at 1: unchanged
// while the current context is in device units, else each coordinate
// value / 15 x zoom + 0.5, truncated (zoom 0: the viewer's, 1).
tagPOINT ConvertTwipToPixel(long x, long y, double zoom);

}  // namespace pptstandin
