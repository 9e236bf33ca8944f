// The sample presentation as the build wrote it, loaded back through the
// document's own load and drawn by the engine's page drawing; and builds
// that must fail.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_behavior.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_animation_settings.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_color_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_motion_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_scale_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_sequence.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_transition.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/ffusion/ff_space.h"
#include "documentshare/zpdf/pdcore/pfrcore/pfr_runtime_font.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_drawing_resources.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_fill_format.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_line_format.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_general.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_kinds.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_picture.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_string_object.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "platform/base/file_io.h"
#include "platform/gfx/glyph_rasterizer.h"
#include "tools/qvxdeck/deck_font.h"
#include "tools/qvxdeck/deck_builder.h"
#include "tools/qvxdeck/deck_inputs.h"
#include "tools/qvxdeck/deck_render.h"

namespace {

using platform::gfx::Image;

std::wstring Wide(const std::string& s) { return PDUTF16String(s.c_str(), 1); }

// Every object the page's tables hold.
std::vector<CPDIDObject*> Objects(CPDWbPage* page) {
  std::vector<CPDIDObject*> out;
  for (unsigned short i = 0; i < page->GetObjectTableCount(); ++i) {
    CPDObjectTable* t = page->GetObjectTableAt(i);
    for (unsigned long k = 0; t != nullptr && k < t->GetItemCount(); ++k) {
      if (t->GetItemAt(k)->pObject != nullptr) out.push_back(t->GetItemAt(k)->pObject);
    }
  }
  return out;
}

template <class T>
std::vector<T*> Of(CPDWbPage* page) {
  std::vector<T*> out;
  for (CPDIDObject* o : Objects(page)) {
    if (auto* t = dynamic_cast<T*>(o)) out.push_back(t);
  }
  return out;
}

std::set<std::wstring> Strings(CPDWbPage* page) {
  std::set<std::wstring> out;
  for (CPDStringObject* s : Of<CPDStringObject>(page)) {
    if (s->GetPDString() != nullptr) out.insert(s->GetPDString());
  }
  return out;
}

// The shape of each group, in z-order.
std::vector<CPDShape*> Shapes(CPDWbPage* page) {
  std::map<unsigned short, CPDShape*> byZ;
  for (CPDShapeGroup* g : page->GetShapeGroups()) {
    if (g->GetShapeItemCount() > 0) byZ[g->GetZOrder()] = g->GetShapeItemAt(0)->shape;
  }
  std::vector<CPDShape*> out;
  for (auto& [z, s] : byZ) out.push_back(s);
  return out;
}

class SamplePresentation : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qvxdeck::RegisterEngine(); }
  void SetUp() override {
    ASSERT_TRUE(platform::ReadFile(QVXDECK_SAMPLE_PRESENTATION, uint64_t(64) << 20, bytes));
    ASSERT_TRUE(doc.OpenFile(Wide(QVXDECK_SAMPLE_PRESENTATION).c_str()));
  }
  CPDWbPage* Page(unsigned i) {
    CPDWbPage* page = doc.LoadPage(i, 0);
    if (page != nullptr) doc.SetCurrentPage(page);
    return page;
  }

  std::vector<uint8_t> bytes;
  CPDDocument doc;
};

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

TEST_F(SamplePresentation, StoredHeaderSaysElevenPagesOfTheCurrentVersion) {
  ASSERT_GE(bytes.size(), 83u);
  // Signature, version 14, header size, the whole document's size.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 7),
            (std::vector<uint8_t>{0x5A, 0x50, 0x44, 0x46, 0x0E, 0x53, 0x00}));
  EXPECT_EQ(Le32(bytes, 7), bytes.size());
  EXPECT_EQ(Le32(bytes, 33), 11u);  // page count
  EXPECT_EQ(doc.GetPageCount(), 11u);
}

TEST_F(SamplePresentation, StoredAsAPresentation) {
  // The header's last words: the original version with the application
  // type (1, a presentation) in its second byte, then the original type.
  EXPECT_EQ(bytes[76], 1);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 79, bytes.begin() + 83), (std::vector<uint8_t>{'P', 'P', 'T', 0}));
  EXPECT_TRUE(doc.IsPresentation());
  EXPECT_EQ(doc.GetZoomContext().GetFitToWindow(), 1);
}

TEST_F(SamplePresentation, PagesHoldWhatTheScriptAsks) {
  // Title: a bar and the texts in two faces.
  CPDWbPage* title = Page(0);
  ASSERT_NE(title, nullptr);
  const auto titleStrings = Strings(title);
  for (const wchar_t* s : {L"Quarterly Review", L"Results, plans and questions", L"DejaVu Sans", L"DejaVu Serif"}) {
    EXPECT_EQ(titleStrings.count(s), 1u) << PDUTF16String(s).toUTF8();
  }

  // Shapes: fifteen presets in the script's order, every fill kind, a
  // dashed line with an arrowhead, shadows flagged.
  CPDWbPage* shapes = Page(1);
  ASSERT_NE(shapes, nullptr);
  std::vector<int> codes;
  std::set<int> fills;
  int shadows = 0, dashed = 0, arrowheads = 0;
  for (CPDShape* s : Shapes(shapes)) {
    // Each code comes back in the class its kind has: boxed or adjustable.
    ASSERT_EQ(s->GetShapeType(), 1);
    const bool boxed = dynamic_cast<CPDShapeAutoBoxedShape*>(s) != nullptr;
    EXPECT_EQ(boxed, CPDObjectFactory::ShapeClassFor(1, s->GetAutoShapeType(), false) == PDShapeClass::AutoBoxedShape);
    if (auto* adjustable = dynamic_cast<CPDShapeAutoShape*>(s); adjustable != nullptr && adjustable->GetAutoShapeType() == 33) {
      ASSERT_EQ(adjustable->GetAdjustmentsDataSize(), 8u);
      EXPECT_EQ(adjustable->GetAdjustmentsData()[0], 6000000);
      EXPECT_EQ(adjustable->GetAdjustmentsData()[1], 2500000);
    }
    codes.push_back(s->GetAutoShapeType());
    if (CPDFillFormat* f = s->GetCPDFillFormat(shapes)) fills.insert(f->GetPDFillFormatStru().fillType);
    if (s->HasShadowFormat() && s->GetCPDShadowFormat(shapes) != nullptr) ++shadows;
    if (CPDStrokeLineFormat* l = s->GetCPDStrokeLineFormat(shapes)) {
      dashed += l->GetPDStrokeLineFormatStru().dashStyle != 0;
      arrowheads += l->GetLineArrowhead() != nullptr && l->GetLineArrowhead()->endStyle != 0;
    }
  }
  EXPECT_EQ(codes, (std::vector<int>{33, 37, 35, 105, 107, 92, 93, 63, 69, 67, 18, 25, 20, 21, 23}));
  EXPECT_EQ(fills, (std::set<int>{0, 1, 2, 3, 6}));
  EXPECT_EQ(shadows, 3);
  EXPECT_GE(dashed, 3);
  EXPECT_EQ(arrowheads, 1);

  // Pictures: a JPEG and a PNG kept as their files' bytes.
  CPDWbPage* pictures = Page(2);
  ASSERT_NE(pictures, nullptr);
  std::multiset<int> kinds;
  for (CPDShape* s : Shapes(pictures)) {
    auto* p = dynamic_cast<CPDShapePicture*>(s);
    if (p == nullptr) continue;
    auto* bitmap = static_cast<CPDBitmap*>(pictures->GetObjectByIDandType(p->GetPDShapePictureStru()->bitmapId,
                                                                          CPDBitmap::GetType()));
    ASSERT_NE(bitmap, nullptr);
    kinds.insert(bitmap->GetPDBitmapStru().compression);
    const unsigned char* b = bitmap->GetBitmapBitsBuffer();
    ASSERT_GE(bitmap->GetBitmapBitsBufferSize(), 8u);
    if (bitmap->GetPDBitmapStru().compression == 8) {
      EXPECT_EQ(b[0], 0xFF);
      EXPECT_EQ(b[1], 0xD8);
    } else {
      EXPECT_EQ(b[1], 'P');
      EXPECT_EQ(b[2], 'N');
    }
  }
  EXPECT_EQ(kinds, (std::multiset<int>{8, 9}));

  // Bullets: one text box of four paragraphs at their levels, built a
  // first-level paragraph a click.
  CPDWbPage* bullets = Page(3);
  ASSERT_NE(bullets, nullptr);
  bullets->InitializeShapeGroup();
  CPDTextBox* box = nullptr;
  CPDShapeGroup* built = nullptr;
  for (CPDShapeGroup* g : bullets->GetShapeGroups()) {
    CPDTextBox* b = g->GetShapeItemAt(0)->shape->GetCPDTextBox(bullets);
    if (b != nullptr && b->GetParagraphCount() == 4) {
      box = b;
      built = g;
    }
  }
  ASSERT_NE(box, nullptr);
  std::vector<int> levels;
  for (CPDParagraph* p : box->GetParagraphs()) {
    levels.push_back(p->GetPDParagraphStru().level);
    EXPECT_EQ(p->GetPDParagraphStru().bulletFormat.kind, 1);
  }
  EXPECT_EQ(levels, (std::vector<int>{1, 2, 1, 1}));
  auto* settings = dynamic_cast<CPDAnimationSettings*>(bullets->GetObjectByIDandType(
      built->GetPDShapeGroupStru().animationSettingsID, CPDAnimationSettings::kType));
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->GetPDAnimationSettingsStru().trigger, 1);
  EXPECT_EQ(settings->GetPDAnimationSettingsStru().textAnimation.grouping, 1);
  EXPECT_EQ(Strings(bullets).count(L"Grow the team"), 1u);

  // The PDF page: one general shape holding the imported picture, the page
  // sized to it (720 x 540 points at a pixel a point).
  CPDWbPage* pdf = Page(4);
  ASSERT_NE(pdf, nullptr);
  const auto general = Shapes(pdf);
  ASSERT_EQ(general.size(), 1u);
  auto* imported = dynamic_cast<CPDShapeGeneral*>(general[0]);
  ASSERT_NE(imported, nullptr);
  EXPECT_GE(imported->GetDrawingObjectTableCount(), 1);
  const tagUPDRect16 frame = pdf->GetPageFrame();
  EXPECT_EQ(frame.right - frame.left, 12755);
  EXPECT_EQ(frame.bottom - frame.top, 9566);

  EXPECT_EQ(Strings(Page(5)).count(L"Thank you"), 1u);
}

// The animated page comes back with its time line: a main sequence of
// the fade, the spin after it and the path on the next click, and the
// arrow's sequence recolouring the heart; pages 7 to 9 keep their
// transitions, page 8's the random one.
TEST_F(SamplePresentation, TheAnimatedPageKeepsItsSequencesAndThePagesTheirTransitions) {
  CPDWbPage* page = Page(6);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->GetTimeLineFlag());
  CPDTimeLine* tl = page->GetPageTimeLine();
  ASSERT_NE(tl, nullptr);
  // The page's groups by z-order: its white background first, of the
  // background kind, then the five shapes and the heading.
  std::map<unsigned short, CPDShapeGroup*> byZ;
  for (CPDShapeGroup* g : page->GetShapeGroups()) byZ[g->GetZOrder()] = g;
  ASSERT_EQ(byZ.size(), 7u);
  EXPECT_EQ(byZ.begin()->second->GetPDShapeGroupStru().kind, 4u);
  EXPECT_EQ(byZ.begin()->second->GetPDShapeGroupStru().size.cx, 14400);
  byZ.erase(byZ.begin());
  std::vector<uint32_t> ids;
  for (auto& [z, g] : byZ) ids.push_back(static_cast<uint32_t>(g->GetObjectID()));

  struct Want {
    uint32_t target;
    uint8_t trigger;
    uint16_t preset;
    uint32_t ms;
    std::vector<uint8_t> kinds;
  };
  auto check = [&](CPDSequence* s, const std::vector<Want>& want) {
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->GetEffectCount(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(i);
      CPDEffect* e = s->GetEffectAt(static_cast<unsigned short>(i));
      const tagPDEffect& r = e->GetPDEffectStru();
      EXPECT_EQ(r.targetID, want[i].target);
      EXPECT_EQ(r.effectIndex, i);
      EXPECT_EQ(r.timing.triggerType, want[i].trigger);
      EXPECT_EQ(r.presetID, want[i].preset);
      EXPECT_EQ(r.timing.duration, want[i].ms);
      std::vector<uint8_t> kinds;
      for (unsigned short k = 0; k < e->GetBehaviorCount(); ++k) {
        kinds.push_back(e->GetBehaviorAt(k)->GetPDAnimationBehaviorStru().kind);
      }
      EXPECT_EQ(kinds, want[i].kinds);
    }
  };
  check(tl->GetMainSequence(), {{ids[0], 1, 10, 800, {PDBEHAVIOR_SET, PDBEHAVIOR_FILTER}},
                                {ids[1], 3, 60, 1000, {PDBEHAVIOR_ROTATION}},
                                {ids[2], 1, 0, 1200, {PDBEHAVIOR_MOTION}}});
  ASSERT_EQ(tl->GetInteractiveSequenceCount(), 1u);
  check(tl->GetInteractiveSequenceAt(0), {{ids[3], 1, 60, 800, {PDBEHAVIOR_COLOR}}});
  EXPECT_EQ(tl->GetInteractiveSequenceAt(0)->GetEffectAt(0)->GetPDEffectStru().timing.triggerObjectID, ids[4]);
  EXPECT_EQ(byZ.begin()->second->IsInteractiveSequenceTrigger(page), nullptr);
  EXPECT_EQ(std::next(byZ.begin(), 4)->second->IsInteractiveSequenceTrigger(page), tl->GetInteractiveSequenceAt(0));

  // The kinds' own values: a full turn, the path through the script's
  // points from where the oval stands, the heart's fill to blue.
  auto kind = [&](unsigned short effect) {
    return tl->GetMainSequence()->GetEffectAt(effect)->GetBehaviorAt(0)->GetBehaviorEffect();
  };
  auto* turn = dynamic_cast<CPDRotationEffect*>(kind(1));
  ASSERT_NE(turn, nullptr);
  EXPECT_EQ(turn->GetPDRotationEffectStru().byAngle, 3600);
  auto* motion = dynamic_cast<CPDMotionEffect*>(kind(2));
  ASSERT_NE(motion, nullptr);
  ASSERT_EQ(motion->GetPDMotionEffectStru().pointCount, 3);
  const tagPDPoint16* points = motion->GetPathPointData();
  EXPECT_EQ(std::vector<int>({points[0].x, points[0].y, points[1].x, points[1].y, points[2].x, points[2].y}),
            std::vector<int>({9600, 2000, 11600, 5000, 9600, 5000}));
  auto* colour = dynamic_cast<CPDColorEffect*>(
      tl->GetInteractiveSequenceAt(0)->GetEffectAt(0)->GetBehaviorAt(0)->GetBehaviorEffect());
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->GetPDColorEffectStru().colorFlags, 1u | CPDColorEffect::kFromCurrent);  // the fill, from its colour
  EXPECT_EQ(colour->GetPDColorEffectStru().toColor.blue, 0xD0);

  const std::pair<unsigned, uint16_t> transitions[] = {{5, 0}, {6, 0x0401}, {7, 0x0201}, {8, 0x0C01}};
  for (const auto& [no, code] : transitions) {
    CPDWbPage* p = Page(no);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->GetPageTransition(), nullptr);
    EXPECT_EQ(p->GetPageTransition()->wTransitionCode, code) << no;
  }
  EXPECT_EQ(Page(8)->GetPageTransition()->bySpeed, 2);
  EXPECT_FALSE(Page(7)->GetTimeLineFlag());
}

struct Probe {
  unsigned page;
  int x, y;  // pixels, one for 15 twips, from the top left
  uint8_t r, g, b;
};

bool Near(const Image::Pixel& p, const Probe& e, int tolerance) {
  return std::abs(p.r - e.r) <= tolerance && std::abs(p.g - e.g) <= tolerance && std::abs(p.b - e.b) <= tolerance;
}

TEST_F(SamplePresentation, PagesDrawTheirColoursWhereTheScriptPutsThem) {
  const Probe probes[] = {
      {0, 480, 60, 0x1F, 0x3A, 0x93},   // the title bar
      {0, 480, 470, 255, 255, 255},     // under the subtitle, white
      {1, 80, 86, 0xD0, 0x30, 0x30},    // the right arrow's shaft
      {1, 120, 546, 255, 255, 255},     // the donut's hole
      {1, 60, 546, 0x80, 0x40, 0xC0},   // its ring
      {1, 120, 300, 0xF0, 0x80, 0x20},  // the five-point star
      {1, 493, 306, 0x20, 0xA0, 0xC0},  // the decision diamond
      {1, 680, 550, 0xE0, 0x20, 0x40},  // the heart
      {1, 853, 546, 0xF0, 0xD0, 0x00},  // the sun's disc
      {1, 493, 535, 255, 255, 255},     // inside the block arc's band
      {1, 480, 680, 255, 255, 255},     // below the last row
      {2, 150, 180, 70, 130, 220},      // the photo's sky
      {2, 150, 400, 40, 160, 60},       // its hills
      {2, 605, 350, 220, 30, 30},       // the chart's first bar
      {2, 715, 300, 30, 180, 30},       // the second
      {2, 822, 320, 30, 30, 220},       // the third
      {2, 480, 650, 255, 255, 255},     // below the pictures
      {4, 425, 30, 120, 40, 140},       // the handout's title bar, at its top
      {4, 425, 370, 20, 150, 140},      // its panel
      {4, 425, 600, 255, 255, 255},     // below the panel
  };
  std::map<unsigned, Image> drawn;
  for (const Probe& p : probes) {
    if (!drawn.count(p.page)) {
      auto image = qvxdeck::RenderPage(doc, Page(p.page));
      ASSERT_TRUE(image) << p.page;
      drawn[p.page] = std::move(*image);
    }
    const Image::Pixel px = drawn[p.page].PixelAt(p.x, p.y);
    EXPECT_TRUE(Near(px, p, 24)) << "page " << p.page << " at " << p.x << "," << p.y << ": " << int(px.r) << ","
                                 << int(px.g) << "," << int(px.b);
  }
}

struct Ink {
  unsigned page;
  int left, top, right, bottom;  // pixels
  uint8_t r, g, b;
};

// Pixels of the ink's colour in its rectangle.
int InkIn(const Image& image, const Ink& ink) {
  int n = 0;
  for (int y = ink.top; y < ink.bottom; ++y) {
    for (int x = ink.left; x < ink.right; ++x) {
      const Image::Pixel p = image.PixelAt(x, y);
      n += std::abs(p.r - ink.r) <= 40 && std::abs(p.g - ink.g) <= 40 && std::abs(p.b - ink.b) <= 40;
    }
  }
  return n;
}

TEST_F(SamplePresentation, TextsDrawInTheirColoursAndTheBulletsWaitForTheirBuild) {
  const Ink inks[] = {
      {0, 90, 270, 700, 350, 0x1F, 0x3A, 0x93},   // the title, bold sans
      {0, 90, 370, 570, 410, 0x40, 0x40, 0x40},   // the subtitle, serif
      {3, 60, 70, 620, 125, 0x20, 0x20, 0x20},    // the bullets page's heading
      {5, 90, 260, 500, 340, 0x1F, 0x3A, 0x93},   // "Thank you"
      {1, 300, 460, 392, 552, 0xC0, 0x30, 0x30},  // the arc's dashed line
      {1, 430, 470, 556, 500, 0xE0, 0xE0, 0x20},  // the block arc's band, light at its top
  };
  for (const Ink& ink : inks) {
    auto image = qvxdeck::RenderPage(doc, Page(ink.page));
    ASSERT_TRUE(image);
    EXPECT_GT(InkIn(*image, ink), 60) << "page " << ink.page << " at " << ink.left << "," << ink.top;
  }
  // Before its first build step the bulleted list is not shown; a step a
  // first-level paragraph (the second-level one comes with its parent);
  // without its build all of it is.
  const Ink list{3, 60, 130, 900, 500, 0x20, 0x30, 0x40};
  const Ink first{3, 60, 145, 700, 232, 0x20, 0x30, 0x40};  // item 1 and its child
  const Ink rest{3, 60, 238, 700, 330, 0x20, 0x30, 0x40};   // items 3 and 4
  CPDWbPage* bullets = Page(3);
  bullets->InitializeShapeGroup();
  auto before = qvxdeck::RenderPage(doc, bullets);
  ASSERT_TRUE(before);
  EXPECT_EQ(InkIn(*before, list), 0);
  CPDShapeGroup* built = nullptr;
  for (CPDShapeGroup* g : bullets->GetShapeGroups()) {
    if (g->GetPDShapeGroupStru().animationSettingsID != CPDShapeGroup::kNoID) built = g;
  }
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->GetAnimatingSteps(), 3u);
  built->GotoAnimatingStepN(1);
  auto one = qvxdeck::RenderPage(doc, bullets);
  ASSERT_TRUE(one);
  EXPECT_GT(InkIn(*one, first), 300);
  EXPECT_EQ(InkIn(*one, rest), 0);
  built->GotoAnimatingStepN(3);
  auto all = qvxdeck::RenderPage(doc, bullets);
  ASSERT_TRUE(all);
  EXPECT_GT(InkIn(*all, rest), 300);
  for (CPDShapeGroup* g : bullets->GetShapeGroups()) g->GetPDShapeGroupStru().animationSettingsID = CPDShapeGroup::kNoID;
  bullets->InitializeShapeGroup();
  auto shown = qvxdeck::RenderPage(doc, bullets);
  ASSERT_TRUE(shown);
  EXPECT_GT(InkIn(*shown, list), 500);
}

// A private folder for builds that must fail.
class DeckBuildErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qvxdeck-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
    std::string error;
    ASSERT_TRUE(qvxdeck::WriteInputs(folder, &error)) << error;
    const std::vector<uint8_t> junk = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};
    ASSERT_TRUE(platform::WriteFileAtomically(folder + "/junk.png", junk, 0600));
  }
  void TearDown() override {
    for (const char* f : {qvxdeck::kPhotoJpeg, qvxdeck::kChartPng, qvxdeck::kTexturePng, qvxdeck::kHandoutPdf,
                          "junk.png", "out.hmf"}) {
      ::unlink((folder + "/" + f).c_str());
    }
    ::rmdir(folder.c_str());
  }
  std::string folder;
};

// The inputs written into a private folder, as for the failing builds.
class DeckInputsTest : public DeckBuildErrors {};

// The handout carries a fixed creation date, so a rebuilt presentation is
// the same bytes.
TEST_F(DeckInputsTest, TheHandoutIsStampedWithAFixedDate) {
  std::string pdf;
  ASSERT_TRUE(platform::ReadFile(folder + "/" + qvxdeck::kHandoutPdf, 1 << 20, pdf));
  EXPECT_NE(pdf.find("/CreationDate (20260101000000"), std::string::npos);  // cairo writes no "D:" here
}

TEST_F(DeckBuildErrors, AnInputThatIsMissingOrWrongFailsTheBuildAndWritesNothing) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"page pictures\npicture none.jpg 0 0 100 100\n", "page 1: cannot read"},
      {"page pictures\npicture junk.png 0 0 100 100\n", "page 1: junk.png is not a JPEG or PNG picture"},
      {"page pictures\npicture handout.pdf 0 0 100 100\n", "is not a JPEG or PNG picture"},
      {"page title\npage shapes\nshape oval 0 0 10 10 fill=picture:junk.png\n", "page 2: junk.png is not"},
      {"page pdf photo.jpg 1\n", "page 1: photo.jpg is not a PDF that opens"},
      {"page pdf handout.pdf 2\n", "page 1: handout.pdf has no page 2"},
      {"page shapes\nshape heart 0 0 10 10 adjust=0.5\n", "page 1: heart takes no adjust values"},
      {"page title\ntext 0 0 300 No_Such_Face 400 000000 | a\nembed No_Such_Face 400\n",
       "page 1: the face No Such Face 400 is not installed"},
      {"page title\ntext 0 0 300 DejaVu_Serif 700 000000 | a\nembed DejaVu_Serif 400\n",
       "page 1: no text in the embedded face DejaVu Serif"},
      {"page title\ntext 0 0 300 DejaVu_Serif 400 000000 | \uE000\nembed DejaVu_Serif 400\n", "has no outline"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::string error;
    const auto script = qvxdeck::ParseScript(c.script, &error);
    ASSERT_TRUE(script) << error;
    EXPECT_FALSE(qvxdeck::BuildPresentation(*script, folder, folder + "/out.hmf", &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    struct stat st {};
    EXPECT_NE(::stat((folder + "/out.hmf").c_str(), &st), 0);
  }
}

}  // namespace

namespace {

// How far each pixel of the page is towards the text colour (0 white, 1
// the colour), from the red channel of grey text.
double Towards(const Image& page, int x, int y, uint8_t grey) {
  if (x < 0 || y < 0 || x >= page.width() || y >= page.height()) return 0;
  return std::clamp((255.0 - page.PixelAt(x, y).r) / (255.0 - grey), 0.0, 1.0);
}

// Each glyph of the face file at its place on the page: searched near the
// pen (the previous glyph's place plus its advance) so rounding of the
// stored advances does not add up; the mean difference of coverage over
// the glyphs' boxes.
double LineDifference(const Image& page, const std::u32string& text, platform::gfx::GlyphRasterizer& face,
                      int pixels, int x0, int top, uint8_t grey) {
  const int32_t identity[4] = {0x10000, 0, 0, 0x10000};
  if (!face.SetSize(0, pixels, identity)) return 1;
  double penX = x0;
  int baseline = -1;
  double total = 0;
  long area = 0;
  for (char32_t c : text) {
    platform::gfx::GlyphBitmap g;
    if (!face.Render(c, false, g)) return 1;
    if (g.width > 0 && g.height > 0) {
      // Both sides averaged over 3 x 3 pixels, so that an edge the two
      // hintings put a pixel apart counts little and a shape of its own
      // counts in full.
      auto want = [&](int i, int j) {
        double sum = 0;
        for (int v = j - 1; v <= j + 1; ++v) {
          for (int u = i - 1; u <= i + 1; ++u) {
            if (u >= 0 && v >= 0 && u < g.width && v < g.height) sum += g.bits[size_t(v) * size_t(g.row_bytes) + size_t(u)] / 126.0;
          }
        }
        return sum / 9;
      };
      auto difference = [&](int px, int base) {
        const int left = px + (g.left >> 6), up = base - (g.top >> 6);
        double d = 0;
        for (int j = -1; j <= g.height; ++j) {
          for (int i = -1; i <= g.width; ++i) {
            double have = 0;
            for (int v = -1; v <= 1; ++v) {
              for (int u = -1; u <= 1; ++u) have += Towards(page, left + i + u, up + j + v, grey);
            }
            d += std::abs(have / 9 - want(i, j));
          }
        }
        return d;
      };
      // The first glyph finds the baseline within a line's height of the
      // text's top; the others keep it within a pixel.
      const int lo = baseline < 0 ? top : baseline - 1, hi = baseline < 0 ? top + 2 * pixels : baseline + 1;
      double best = 1e18;
      int bestX = 0, bestBase = 0;
      for (int b = lo; b <= hi; ++b) {
        for (int dx = -3; dx <= 3; ++dx) {
          const double d = difference(int(std::lround(penX)) + dx, b);
          if (d < best) {
            best = d;
            bestX = int(std::lround(penX)) + dx;
            bestBase = b;
          }
        }
      }
      total += best;
      area += long(g.width) * g.height;
      penX = bestX;
      baseline = bestBase;
    }
    penX += g.linear_advance_x / 65536.0;
  }
  return area > 0 ? total / double(area) : 1;
}

// The title's serif lines come from the subset the document embeds, drawn
// by the font engine: the same glyphs as the face file drawn directly.
TEST_F(SamplePresentation, TheTitleDrawsItsSerifLinesInTheEmbeddedSubset) {
  // One face came in through the document's font objects.
  CPDObList& modules = doc.GetRuntimeFont().GetModuleList();
  ASSERT_EQ(modules.GetCount(), 1);
  auto* module = static_cast<CPDFontModule*>(modules.GetHead());
  EXPECT_EQ(module->GetFontDesc().GetFaceName(), L"DejaVu Serif");
  std::set<unsigned short> codes;
  const CPDFontSubset& subset = module->GetFontDesc().GetSubset();
  for (int i = 1; i < subset.GetCount(); ++i) codes.insert(subset[i]);
  std::set<unsigned short> used;
  for (wchar_t c : std::wstring(L"Results, plans and questionsThe planning team, spring meeting")) used.insert(c);
  EXPECT_EQ(codes, used);

  // The serif face selects in the document's font space; the sans one,
  // not embedded, does not (its text goes to the system's face).
  CFFSpace* space = doc.GetFFSpace();
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space->GetTypefaceCount(), 1u);
  auto select = [&](const wchar_t* name, int16_t weight) {
    FFFontDesc_tag d;
    d.height = 32;
    d.weight = weight;
    std::wcsncpy(d.faceName, name, 31);
    return space->FFSelectFont(&d);
  };
  EXPECT_EQ(select(L"DejaVu Serif", 400), 0);
  EXPECT_EQ(select(L"DejaVu Sans", 700), 1);

  std::vector<uint8_t> serif, sans;
  ASSERT_TRUE(platform::ReadFile(qvxdeck::FaceFile("DejaVu Serif", 400), uint64_t(64) << 20, serif));
  ASSERT_TRUE(platform::ReadFile(qvxdeck::FaceFile("DejaVu Sans", 400), uint64_t(64) << 20, sans));
  auto face = platform::gfx::GlyphRasterizer::FromData(serif);
  auto other = platform::gfx::GlyphRasterizer::FromData(sans);
  ASSERT_NE(face, nullptr);
  ASSERT_NE(other, nullptr);
  auto page = qvxdeck::RenderPage(doc, Page(0));
  ASSERT_TRUE(page);
  // 15 twips a pixel: 480 and 320 twips high at x 1440, tops 5600 and 9400.
  const double subtitle = LineDifference(*page, U"Results, plans and questions", *face, 32, 96, 373, 0x40);
  const double footer = LineDifference(*page, U"The planning team, spring meeting", *face, 21, 96, 627, 0x80);
  // What is left is the edges' grey levels (the engine keeps 16 of them and
  // hints the outlines itself); a glyph of another shape, size or place
  // counts far more, as the sans face shows.
  EXPECT_LT(subtitle, 0.11);
  EXPECT_LT(footer, 0.11);
  EXPECT_GT(LineDifference(*page, U"Results, plans and questions", *other, 32, 96, 373, 0x40), subtitle + 0.05);
}

}  // namespace
