/*
 * Applies one visual change to a shape group, such as graying, hiding, a hover or a check mark,
 * and redraws just that group on the page. Startup binds the page and builds a private time line,
 * which must exist before anything can be drawn. OnShapeEffect then runs each request: PrepareDraw
 * loads the time line with the group's rectangle, a handler changes the shapes or text, Draw
 * paints and FinishDraw empties the time line again. The group and the animation record are
 * members shared by these steps, so one request has to end before the next begins.
 */
#include "documentshare/zpdf/pdcore/pdpage/pd_shape_effect.h"

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/model/pd_active_doc.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/tags/pd_tag_action.h"
#include "documentshare/zpdf/pdcore/tags/pd_tags.h"

namespace {

constexpr unsigned long kAllColours = 63;

// Null for a null group, a missing item or an item without a shape, so callers need only one test.
CPDShape* ShapeOf(CPDShapeGroup* g, unsigned short item) {
  tagPDShapeItem* it = g != nullptr ? g->GetShapeItemAt(item) : nullptr;
  return it != nullptr ? it->shape : nullptr;
}

CPDTextBox* BoxOf(CPDShapeGroup* g, unsigned short item) {
  CPDShape* s = ShapeOf(g, item);
  return s != nullptr && s->HasTextBox() ? s->GetCPDTextBox(nullptr) : nullptr;
}

// Every bullet text and run of the box's paragraphs.
template <typename F>
void ForEachText(CPDTextBox* box, F f) {
  // A null box is a no-op, which lets callers pass the result of BoxOf straight in.
  if (box == nullptr) return;
  for (CPDParagraph* p : box->GetParagraphs()) {
    if (p == nullptr) continue;
    if (CPDText* bullet = p->GetBulletText()) f(bullet);
    for (CPDText* t : p->GetStringText()) {
      if (t != nullptr) f(t);
    }
  }
}

}  // namespace

bool CPDShapeEffect::TypeOfCode(unsigned long code, tagPDShapeEfectType& type) {
  // Codes in the gaps, such as 3 to 6 or 10 to 15, return false and leave type as the caller set
  // it.
  switch (code) {
    case 1: type = PD_SHAPEEFFECT_GRAYSCALE; return true;
    case 2: type = PD_SHAPEEFFECT_VISIBLE; return true;
    case 7: type = PD_SHAPEEFFECT_MOUSEOVERIMAGE; return true;
    case 8: type = PD_SHAPEEFFECT_MOUSEOVERTEXT; return true;
    case 9: type = PD_SHAPEEFFECT_MOUSEOVERHYPERLINK; return true;
    case 16: type = PD_SHAPEEFFECT_CHECK; return true;
    case 17: type = PD_SHAPEEFFECT_RESTORETEXT; return true;
    case 18: type = PD_SHAPEEFFECT_NONE; return true;
    case 19: type = PD_SHAPEEFFECT_RESTORECHECKBOX; return true;
    case 20: type = PD_SHAPEEFFECT_GRAYSCALECHECKBOX; return true;
    default: return false;
  }
}

CPDShapeEffect::~CPDShapeEffect() { Shutdown(); }

int CPDShapeEffect::Startup(void* page) {
  // A null page leaves the earlier page and time line in place.
  if (page == nullptr) return 0;
  m_pPage = static_cast<CPDWbPage*>(page);
  // A second Startup drops the time line of the first one here, or it would leak.
  Shutdown();
  m_pTimeLine = new CPDTimeLine;
  m_pTimeLine->SetPDDocument(m_pPage->GetPDDocument());
  m_pTimeLine->SetPDWbPage(m_pPage);
  m_pPage->InitializeShapeGroupXP();
  m_pTimeLine->InitializeDrawingObjects(m_pPage->GetShapeGroups());
  m_pTimeLine->SetRealBackgroundBitmap(m_pPage->GetRealBackgroundBitmap());
  return 1;
}

void CPDShapeEffect::Shutdown() {
  // Clearing the pointer after the delete makes repeated calls harmless, and the destructor relies
  // on that after an explicit Shutdown.
  delete m_pTimeLine;
  m_pTimeLine = nullptr;
}

void CPDShapeEffect::SetRealBackgroundBitmap(unsigned long image) {
  // Without a time line the image is dropped, not remembered; Startup takes the page's own one
  // instead.
  if (m_pTimeLine != nullptr) m_pTimeLine->SetRealBackgroundBitmap(image);
}

void CPDShapeEffect::SetBackgroundBitmap(unsigned long image) {
  if (m_pTimeLine != nullptr) m_pTimeLine->SetBackgroundBitmapForQS(image);
}

// ---- one effect -------------------------------------------------------------------

void CPDShapeEffect::OnShapeEffect(void* group, tagPDShapeEfectType type, unsigned long a, unsigned long b) {
  m_pGroup = static_cast<CPDShapeGroup*>(group);
  if (m_pGroup == nullptr || m_pPage == nullptr) return;
  // For the text effects a carries a pointer to a colour, for the others a plain flag. The cast is
  // made before the type is known, so colour must not be read until a case has settled which it
  // is.
  const auto* colour = reinterpret_cast<const tagPDColor*>(a);
  switch (type) {
    // These four return before PrepareDraw: they change text colours at most and cause no drawing.
    case PD_SHAPEEFFECT_RESTORETEXT: OnRestoreText(colour); return;
    case PD_SHAPEEFFECT_NONE: return;
    case PD_SHAPEEFFECT_RESTORECHECKBOX: OnRestoreCheckBox(colour); return;
    case PD_SHAPEEFFECT_GRAYSCALECHECKBOX: OnPreParationForGrayScaleCheckBox(colour); return;
    default: break;
  }
  PrepareDraw(type);
  switch (type) {
    case PD_SHAPEEFFECT_GRAYSCALE: OnGrayScale(a); break;
    case PD_SHAPEEFFECT_VISIBLE: OnVisible(a, b); break;
    case PD_SHAPEEFFECT_MOUSEOVERIMAGE: OnMouseOverImage(a); break;
    case PD_SHAPEEFFECT_MOUSEOVERTEXT: OnMouseOverText(colour, b); break;
    case PD_SHAPEEFFECT_MOUSEOVERHYPERLINK: OnMouseOverHyperLink(colour, b); break;
    case PD_SHAPEEFFECT_CHECK: OnCheck(a); break;
    default: break;
  }
  CPDDocument* doc = m_pPage->GetPDDocument();
  const PDActiveDoc& active = PDGetActiveDoc();
  if (doc != nullptr && PDGlobal::GetApp() != nullptr && active.document != nullptr) {
    if (active.document->GetDocID() == doc->GetDocID()) {
      // The handler has already changed the shapes by now; a page without a snapshot merely skips
      // the painting.
      if (m_pPage->GetCurrentSnapShot() != 0) Draw();
    } else {
      // Another document is shown: this page is drawn afresh when it is.
      m_pPage->InvalidSnapShot(0);
    }
  }
  FinishDraw();
}

void CPDShapeEffect::PrepareDraw(tagPDShapeEfectType type) {
  if (m_pPage == nullptr || m_pTimeLine == nullptr || m_pGroup == nullptr || m_pPage->GetCurrentSnapShot() == 0) {
    return;
  }
  unsigned long background = m_pPage->GetCurrentSnapShot();
  // When the page's own time line holds an off-screen bitmap, that one replaces the snapshot as
  // background.
  if (CPDTimeLine* own = m_pPage->GetPageTimeLine()) {
    own->ExtractOffScreeBitMap();
    if (const unsigned long qs = own->GetOffScreenBitmapForQS()) background = qs;
  }
  m_pTimeLine->SetBackgroundBitmapForQS(background);
  // Ends whatever the time line was still running before it is prepared for this effect.
  m_pTimeLine->FinishAnimation();
  m_pTimeLine->PrepareAnimation();
  const tagPDRect r = m_pGroup->GetCurDrawingRectXP(static_cast<unsigned char>(1));
  m_pTimeLine->AddOneDirtyRect(&r);
  if (type == PD_SHAPEEFFECT_MOUSEOVERTEXT || type == PD_SHAPEEFFECT_MOUSEOVERHYPERLINK) {
    // The text hovers select with -3 and -1 throughout, the other effects with -1 and zeros. The
    // time line gets the address of the member, and FinishDraw removes the record by that same
    // address, so it has to outlive this call.
    m_anim = tagPDAnimObject{m_pGroup, -3, -1, -1, -1};
  } else {
    m_anim = tagPDAnimObject{m_pGroup, -1, 0, 0, 0};
  }
  m_pTimeLine->AddOneAnimObject(&m_anim);
}

void CPDShapeEffect::Draw() {
  if (m_pTimeLine == nullptr) return;
  // The order matters: the background is rebuilt and copied off screen, the group and annotations
  // are drawn over it, and only the finished picture goes to the screen and back into the
  // background.
  m_pTimeLine->RebuildBackground(nullptr);
  m_pTimeLine->UpdateOffscreenFromBackground(nullptr);
  m_pTimeLine->DrawAllAnimObjects();
  m_pTimeLine->DrawAnnotation();
  m_pTimeLine->UpdateScreenFromOffscreen(nullptr, 0);
  m_pTimeLine->UpdateBackgroundFromOffscreen(nullptr);
  // The page's own time line is brought up to date too, as its bitmap may have served as the
  // background in PrepareDraw.
  if (CPDTimeLine* own = m_pPage != nullptr ? m_pPage->GetPageTimeLine() : nullptr) {
    own->RestoreOffScreeBitMap(own->GetOffScreenBitmapForQS());
    own->RebuildBackground(nullptr);
  }
}

void CPDShapeEffect::FinishDraw() {
  if (m_pTimeLine == nullptr) return;
  m_pTimeLine->FinishAnimation();
  m_pTimeLine->FreeDirtyRects();
  m_pTimeLine->RemoveOneAnimObject(&m_anim);
}

// ---- handlers ---------------------------------------------------------------------

void CPDShapeEffect::SetShapeVisible(unsigned short item, bool visible) {
  if (CPDShape* s = ShapeOf(m_pGroup, item)) s->SetVisibility(visible ? 1 : 0);
}

void CPDShapeEffect::SetAllVisible(bool visible) {
  for (unsigned short i = 0; i < m_pGroup->GetShapeItemCount(); ++i) {
    CPDShape* s = ShapeOf(m_pGroup, i);
    if (s == nullptr) continue;
    s->SetVisibility(visible ? 1 : 0);
    // The text box has a visibility of its own and must follow its shape; SetShapeVisible changes
    // the shape alone.
    if (CPDTextBox* box = BoxOf(m_pGroup, i)) box->SetVisibility(visible ? 1 : 0, nullptr);
  }
}

void CPDShapeEffect::OnGrayScale(unsigned long on) {
  m_pGroup->OnGrayScale(static_cast<unsigned char>(on != 0 ? 1 : 0));
}

void CPDShapeEffect::OnVisible(unsigned long visible, unsigned long flags) {
  // The gate is set first because the group's visibility is asked for below. If the group still
  // reports hidden, its shapes stay as they are.
  m_pGroup->SetVisibilityGate(visible != 0 ? 1 : 0);
  if (visible == 0) {
    SetAllVisible(false);
    return;
  }
  if (m_pGroup->GetVisibility(nullptr) == 0) return;
  SetAllVisible(true);
  // Bit 0 of flags hides item 1 again after everything was shown.
  if ((flags & 1) != 0) OnCheck(1);
}

void CPDShapeEffect::OnMouseOverImage(unsigned long over) {
  // Items 0 and 1 swap: over = 1 shows item 1 and hides item 0, over = 0 the reverse. With a
  // single item there is nothing to swap to, so it stays visible.
  if (m_pGroup->GetShapeItemCount() <= 1) return;
  SetShapeVisible(1, over != 0);
  SetShapeVisible(0, over == 0);
}

// A nonzero flag hides item 1, zero shows it.
void CPDShapeEffect::OnCheck(unsigned long flag) { SetShapeVisible(1, flag == 0); }

void CPDShapeEffect::HoverColour(const tagPDColor* colour, unsigned long flag, bool textButton) {
  CPDTextBox* box = BoxOf(m_pGroup, 0);
  if (colour == nullptr || box == nullptr) return;
  tagPDAnimObject read{m_pGroup, 0, -1, -1, -1};
  // Flag 0 first hands the current colours to the group's tags, so they can be put back later; any
  // other value goes straight to the recolouring.
  if (flag == 0) {
    unsigned long count = 0;
    tagPDColor* current = box->GetCurColor(count, kAllColours, &read);
    CPDTags* tags = m_pGroup->GetTags();
    if (tags != nullptr && current != nullptr && count > 0) {
      // Entered while already in the hover colour: the control is to go
      // back to its default colour, not to the hover one.
      if (textButton && current[0].red == colour->red && current[0].green == colour->green &&
          current[0].blue == colour->blue) {
        CPDTag* first = tags->GetTagAt(0);
        auto* button = first != nullptr ? dynamic_cast<CPDQsTextButton*>(first->GetTheAction()) : nullptr;
        tagPDColor def{};
        if (button != nullptr && button->GetDefColor(&def)) current[0] = def;
      }
      // The control keeps the bytes it is given: all of the colours.
      tags->OnInternalData(1, current, count * sizeof(tagPDColor));
    }
    // The colour array belongs to this method and is released once the tags have been given it.
    PDFreeMem(current);
    flag = 1;
  }
  // ResetColor therefore receives 1 in every case: 0 was raised above, and 5, say, is lowered
  // here.
  if (flag > 1) flag = 1;
  tagPDAnimObject all{m_pGroup, -3, -1, -1, -1};
  unsigned long used = 0;
  // A text button recolours the range chosen by -3, a hyperlink only the range its colours were
  // read from.
  box->ResetColor(colour, flag, used, kAllColours, textButton ? &all : &read);
}

void CPDShapeEffect::OnMouseOverText(const tagPDColor* colour, unsigned long flag) { HoverColour(colour, flag, true); }

void CPDShapeEffect::OnMouseOverHyperLink(const tagPDColor* colour, unsigned long flag) {
  HoverColour(colour, flag, false);
}

int CPDShapeEffect::OnRestoreText(const tagPDColor* colour) {
  if (colour == nullptr) return 0;
  // Sets the original colour on each bullet and run of item 0. The result is 0 on every path and
  // OnShapeEffect ignores it.
  ForEachText(BoxOf(m_pGroup, 0), [colour](CPDText* t) { t->SetOrgColorOfPDText(*colour); });
  return 0;
}

int CPDShapeEffect::OnRestoreCheckBox(const tagPDColor* colour) {
  // Only a group of exactly three items is treated as a check box; its text is in item 2.
  if (colour == nullptr || m_pGroup->GetShapeItemCount() != 3) return 0;
  ForEachText(BoxOf(m_pGroup, 2), [colour](CPDText* t) { t->SetOrgColorOfPDText(*colour); });
  return 0;
}

int CPDShapeEffect::OnPreParationForGrayScaleCheckBox(const tagPDColor* colour) {
  if (colour == nullptr || m_pGroup->GetShapeItemCount() != 3) return 0;
  ForEachText(BoxOf(m_pGroup, 2), [colour](CPDText* t) {
    // The record is copied, given the new foreColor and written back whole, so the text's other
    // attributes survive. Unlike OnRestoreCheckBox, this does not go through SetOrgColorOfPDText.
    tagPDText rec = t->GetPDTextStru();
    rec.foreColor = *colour;
    t->SetPDTextStru(rec);
  });
  return 0;
}
