// The quick-start page's composition: the geometry of everything on it as
// it stood at the first paint, put back at every paint, re-anchored to the
// text layout after a text replacement; and the page's text replacements.
#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdtextframe/pd_paragraph.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_text.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace {

// Records where groups, shapes, text boxes, paragraphs and text runs stand the first time the page
// has groups, then writes that record back on every call, undoing whatever moved them in between.
// The record hangs off the page in m_pQsCache and mirrors the live tree by index, level by level.
// When m_bReplaceText is set, the recorded text boxes are first shifted to fit the new layout, and
// the restore then works from the shifted record. After the restore the saved properties are taken
// again, so they start from the restored geometry.
constexpr unsigned char kPolyline = 201;
constexpr unsigned char kGeneralShape = 0;
// Groups of these kinds have sizes recorded and restored as well as positions, both their own and
// those of their shapes.
constexpr uint32_t kBackgroundKinds[] = {2, 4};

struct QsParagraph {
  int32_t bulletX = 0, bulletY = 0;
  bool hasBullet = false;
  // Meaningful only when hasBullet is set; the zero default could otherwise pass for a bullet at
  // the origin.
  tagPDPoint bullet{};
  std::vector<tagPDPoint> runs;
};
struct QsTextBox {
  int16_t left = 0, top = 0, right = 0, bottom = 0;
  std::vector<QsParagraph> paragraphs;
};
struct QsShape {
  tagPDPoint position{};
  tagPDSize size{};
  // Null when the shape had no text box at recording time; the restore then places the shape and
  // leaves its text alone.
  std::unique_ptr<QsTextBox> box;
};
struct QsGroup {
  tagPDPoint position{};
  tagPDSize size{};
  // Settled from the group's kind at recording and not looked up again, so the sizes are filled
  // and used under the same condition.
  bool background = false;
  std::vector<QsShape> shapes;
};

tagPDPoint At(const CPDText* t) { return {t->GetPDTextStru().x, t->GetPDTextStru().y}; }

// Works on a copy of the whole record, so the run's other fields go back unchanged.
void MoveText(CPDText* t, tagPDPoint p) {
  tagPDText r = t->GetPDTextStru();
  r.x = p.x;
  r.y = p.y;
  t->SetPDTextStru(r);
}

// Saturates instead of wrapping: 40000 becomes 32767 and -40000 becomes -32768.
int16_t Clamp16(long v) {
  return static_cast<int16_t>(std::clamp<long>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

CPDTextBox* BoxOf(CPDShape* shape) { return shape != nullptr && shape->HasTextBox() ? shape->GetCPDTextBox(nullptr) : nullptr; }

// The text box record as it stands, every position less d.
std::unique_ptr<QsTextBox> Record(CPDTextBox* box, tagPDPoint d) {
  // The first recording passes {0, 0} and stores positions as they are; re-anchoring passes the
  // displacement of the text. With d.x at 30, a run now at x 130 is stored as 100.
  auto rec = std::make_unique<QsTextBox>();
  const tagPDTextBox& t = box->GetPDTextBoxStru();
  rec->left = Clamp16(long{t.leftInset} - d.x);
  rec->top = Clamp16(long{t.topInset} - d.y);
  rec->right = t.rightInset;
  rec->bottom = t.bottomInset;
  for (CPDParagraph* p : box->GetParagraphs()) {
    QsParagraph pr;
    if (p != nullptr) {
      pr.bulletX = p->GetPDParagraphStru().bulletX - d.x;
      pr.bulletY = p->GetPDParagraphStru().bulletY - d.y;
      if (CPDText* bullet = p->GetBulletText()) {
        pr.hasBullet = true;
        pr.bullet = {At(bullet).x - d.x, At(bullet).y - d.y};
      }
      for (CPDText* t : p->GetTextArray()) {
        if (t != nullptr) pr.runs.push_back({At(t).x - d.x, At(t).y - d.y});
      }
    }
    // A null paragraph still adds an empty entry, so index n of the record stays paragraph n of
    // the box.
    rec->paragraphs.push_back(std::move(pr));
  }
  return rec;
}

// The bullet text's place of the first paragraph, else its first run's.
bool Reference(const QsTextBox& rec, tagPDPoint& out) {
  // False means there is no point to measure from, and the rebuild then leaves the box's record as
  // it was.
  if (rec.paragraphs.empty()) return false;
  const QsParagraph& p = rec.paragraphs.front();
  if (p.hasBullet) {
    out = p.bullet;
    return true;
  }
  if (p.runs.empty()) return false;
  out = p.runs.front();
  return true;
}

// The live counterpart of the overload above. Both must prefer the bullet to the first run,
// because their results are subtracted from each other and have to describe the same item.
bool Reference(CPDTextBox* box, tagPDPoint& out) {
  if (box->GetParagraphs().empty() || box->GetParagraphs().front() == nullptr) return false;
  CPDParagraph* p = box->GetParagraphs().front();
  if (CPDText* bullet = p->GetBulletText()) {
    out = At(bullet);
    return true;
  }
  const std::vector<CPDText*> texts = p->GetTextArray();
  if (texts.empty() || texts.front() == nullptr) return false;
  out = At(texts.front());
  return true;
}

}  // namespace

// Index n here stands for index n of m_shapeGroups, and walks over both stop at the shorter
// length.
struct CPDWbPage::QsCache {
  std::vector<QsGroup> groups;
};

// Harmless when nothing is held. The null pointer also makes the next QsSetForegroundAndBackground
// record the geometry afresh.
void CPDWbPage::FreeQsCache() {
  delete m_pQsCache;
  m_pQsCache = nullptr;
}

void CPDWbPage::QsSetForegroundAndBackground(tagPDRect* frame) {
  if (frame == nullptr) return;
  if (m_pQsCache == nullptr) {
    // An empty page is not recorded: the pointer stays null, so a later call can still take the
    // first picture once there are groups.
    if (m_shapeGroups.empty()) return;
    auto cache = std::make_unique<QsCache>();
    for (CPDShapeGroup* g : m_shapeGroups) {
      QsGroup gr;
      if (g != nullptr) {
        const tagPDShapeGroup& r = g->GetPDShapeGroupStru();
        gr.position = r.position;
        gr.background = std::find(std::begin(kBackgroundKinds), std::end(kBackgroundKinds), r.kind) !=
                        std::end(kBackgroundKinds);
        if (gr.background) gr.size = r.size;
        for (unsigned short i = 0; i < g->GetShapeItemCount(); ++i) {
          QsShape sr;
          tagPDShapeItem* item = g->GetShapeItemAt(i);
          CPDShape* shape = item != nullptr ? item->shape : nullptr;
          if (shape != nullptr) {
            sr.position = shape->GetShapePosition();
            if (gr.background) sr.size = shape->GetShapeSize();
            if (CPDTextBox* box = BoxOf(shape)) sr.box = Record(box, {0, 0});
          }
          // Null groups, items and shapes leave default entries behind, which keeps the later
          // indices in step with the live lists.
          gr.shapes.push_back(std::move(sr));
        }
      }
      cache->groups.push_back(std::move(gr));
    }
    // The page's raw pointer takes ownership only once the record is complete; FreeQsCache deletes
    // it.
    m_pQsCache = cache.release();
  }
  if (m_bReplaceText != 0) {
    // Cleared so that the record is re-anchored once for each time the flag is set. The rebuild
    // must come before the restore, which would otherwise overwrite the new layout with the old
    // positions.
    m_bReplaceText = 0;
    QSRebuildCentralDataStruct();
  }
  if (m_shapeGroups.empty() || m_pQsCache == nullptr) return;

  const size_t groups = std::min(m_shapeGroups.size(), m_pQsCache->groups.size());
  // Restore.
  for (size_t gi = 0; gi < groups; ++gi) {
    CPDShapeGroup* g = m_shapeGroups[gi];
    const QsGroup& gr = m_pQsCache->groups[gi];
    if (g == nullptr) continue;
    tagPDShapeGroup r = g->GetPDShapeGroupStru();
    r.position = gr.position;
    if (gr.background) r.size = gr.size;
    g->SetPDShapeGroupStru(r);
    const size_t shapes = std::min<size_t>(g->GetShapeItemCount(), gr.shapes.size());
    for (size_t si = 0; si < shapes; ++si) {
      tagPDShapeItem* item = g->GetShapeItemAt(static_cast<unsigned short>(si));
      CPDShape* shape = item != nullptr ? item->shape : nullptr;
      if (shape == nullptr) continue;
      const QsShape& sr = gr.shapes[si];
      // The position is held both in the group's item and in the shape, so both are written to
      // keep them in agreement.
      item->x = sr.position.x;
      item->y = sr.position.y;
      shape->SetShapePosition(sr.position);
      if (gr.background) shape->SetShapeSize(sr.size);
      if (shape->GetAutoShapeType() == kPolyline) {
        unsigned long count = 0;
        tagPDPoint16* points = shape->GetInternalDataForCentQs(count);
        if (points != nullptr && count >= 2) {
          // Sizes were recorded for background groups only; elsewhere sr.size is zero, so the live
          // width is used. The two points form a level line: position (100, 50) with width 200
          // gives (100, 50) and (300, 50).
          const long width = gr.background ? sr.size.cx : shape->GetShapeSize().cx;
          points[0] = {Clamp16(sr.position.x), Clamp16(sr.position.y)};
          points[1] = {Clamp16(sr.position.x + width), Clamp16(sr.position.y)};
        }
      }
      CPDTextBox* box = BoxOf(shape);
      if (box == nullptr || sr.box == nullptr) continue;
      tagPDTextBox t = box->GetPDTextBoxStru();
      t.leftInset = sr.box->left;
      t.topInset = sr.box->top;
      box->SetPDTextBoxStru(t);
      const std::vector<CPDParagraph*>& paragraphs = box->GetParagraphs();
      const size_t count = std::min(paragraphs.size(), sr.box->paragraphs.size());
      for (size_t pi = 0; pi < count; ++pi) {
        CPDParagraph* p = paragraphs[pi];
        const QsParagraph& pr = sr.box->paragraphs[pi];
        if (p == nullptr) continue;
        tagPDParagraph prec = p->GetPDParagraphStru();
        prec.bulletX = pr.bulletX;
        prec.bulletY = pr.bulletY;
        p->SetPDParagraphStru(prec);
        if (CPDText* bullet = p->GetBulletText(); bullet != nullptr && pr.hasBullet) MoveText(bullet, pr.bullet);
        const std::vector<CPDText*> texts = p->GetTextArray();
        // If the live paragraph and the record differ in their number of runs, only the leading
        // runs common to both are moved.
        const size_t runs = std::min(texts.size(), pr.runs.size());
        for (size_t ri = 0; ri < runs; ++ri) {
          if (texts[ri] != nullptr) MoveText(texts[ri], pr.runs[ri]);
        }
      }
    }
  }

  // Re-base the animatable properties on what was restored.
  for (CPDShapeGroup* g : m_shapeGroups) {
    if (g == nullptr) continue;
    // The flag is cleared ahead of the save at each level, from the group down to the runs. This
    // pass follows the complete restore, so the values saved are the restored ones.
    g->SetSavedPropertiesFlagForCentQs(0);
    g->SaveProperties();
    for (unsigned short i = 0; i < g->GetShapeItemCount(); ++i) {
      tagPDShapeItem* item = g->GetShapeItemAt(i);
      CPDShape* shape = item != nullptr ? item->shape : nullptr;
      if (shape == nullptr) continue;
      shape->SetSavedPropertiesFlagForCentQs(0);
      shape->SaveProperties();
      CPDTextBox* box = BoxOf(shape);
      if (box == nullptr) continue;
      box->SetSavedPropertiesFlagForCentQs(0);
      box->SaveProperties(this);
      for (CPDParagraph* p : box->GetParagraphs()) {
        if (p == nullptr) continue;
        p->SetSavedPropertiesFlagForCentQs(0);
        p->SaveProperties();
        std::vector<CPDText*> texts = p->GetTextArray();
        // texts is a local copy, so putting the bullet in front lets one loop serve both without
        // changing the paragraph's own array.
        if (CPDText* bullet = p->GetBulletText()) texts.insert(texts.begin(), bullet);
        for (CPDText* t : texts) {
          if (t == nullptr) continue;
          // Read before the next line clears the flag, since SaveProperties needs to be told its
          // earlier state.
          const unsigned char keep = t->GetSavedPropertiesFlagForCentQs() ? 1 : 0;
          t->SetSavedPropertiesFlagForCentQs(0);
          t->SaveProperties(nullptr, keep);
        }
      }
    }
  }

  // Original geometry of the general shapes from the cache.
  for (size_t gi = 0; gi < groups; ++gi) {
    CPDShapeGroup* g = m_shapeGroups[gi];
    const QsGroup& gr = m_pQsCache->groups[gi];
    if (g == nullptr) continue;
    const size_t shapes = std::min<size_t>(g->GetShapeItemCount(), gr.shapes.size());
    for (size_t si = 0; si < shapes; ++si) {
      tagPDShapeItem* item = g->GetShapeItemAt(static_cast<unsigned short>(si));
      CPDShape* shape = item != nullptr ? item->shape : nullptr;
      // A shape of this type gets one of the two originals: the size in a background group, the
      // position elsewhere.
      if (shape == nullptr || shape->GetShapeType() != kGeneralShape) continue;
      if (gr.background) {
        shape->SetOrgSizeOfShapeForCentQs(gr.shapes[si].size);
      } else {
        shape->SetOrgPosOfShapeForCentQs(gr.shapes[si].position);
      }
    }
  }
}

// Keeps each box's reference point at its recorded place and takes everything else from the new
// layout relative to it. If the reference was recorded at x 100 and now stands at 130, the
// displacement is 30: the reference is stored as 100 again and a run now at 150 as 120. Group and
// shape positions in the record stay as they are.
void CPDWbPage::QSRebuildCentralDataStruct() {
  if (m_shapeGroups.empty() || m_pQsCache == nullptr) return;
  const size_t groups = std::min(m_shapeGroups.size(), m_pQsCache->groups.size());
  for (size_t gi = 0; gi < groups; ++gi) {
    CPDShapeGroup* g = m_shapeGroups[gi];
    QsGroup& gr = m_pQsCache->groups[gi];
    if (g == nullptr) continue;
    const size_t shapes = std::min<size_t>(g->GetShapeItemCount(), gr.shapes.size());
    for (size_t si = 0; si < shapes; ++si) {
      tagPDShapeItem* item = g->GetShapeItemAt(static_cast<unsigned short>(si));
      CPDTextBox* box = BoxOf(item != nullptr ? item->shape : nullptr);
      QsShape& sr = gr.shapes[si];
      if (box == nullptr || box->GetParagraphs().empty() || sr.box == nullptr) continue;
      tagPDPoint saved{}, current{};
      if (!Reference(*sr.box, saved) || !Reference(box, current)) continue;
      // The whole box record is replaced, so the paragraph and run counts follow the new text too.
      sr.box = Record(box, {current.x - saved.x, current.y - saved.y});
    }
  }
}

// ---- text replacements ----------------------------------------------------------------

void CPDWbPage::ReplaceInfoItem(unsigned char index, unsigned short* text, unsigned long length, CPDDocument* doc) {
  // The item names its target by page number and object ID; an item for another page, or an ID
  // that does not lead to a text run, is ignored.
  const tagPDInfoTextItem* item = m_pDocument != nullptr ? m_pDocument->GetInfoTextItemByIndex(index) : nullptr;
  if (item == nullptr || item->wPageNo != GetPageNo()) return;
  auto* run = dynamic_cast<CPDText*>(GetObjectByIDandType(item->dwObjectID, CPDText::GetType()));
  if (run == nullptr) return;
  const tagUPDRect16 frame = GetPageFrame();
  // The absolute difference, so swapped edges give the same width: 10 and 730, or 730 and 10, both
  // give 720.
  const short width = static_cast<short>(frame.right >= frame.left ? frame.right - frame.left : frame.left - frame.right);
  run->ReplaceText(text, length, doc, width, this);
}

void CPDWbPage::ReplaceTagText(const wchar_t* name, const wchar_t* text, CPDDocument* doc) {
  if (name == nullptr || text == nullptr || doc == nullptr) return;
  for (CPDShapeGroup* g : m_shapeGroups) {
    if (g != nullptr) g->SetTagName(name, text, doc);
  }
}
