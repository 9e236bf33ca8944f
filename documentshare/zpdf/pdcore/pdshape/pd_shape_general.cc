/*
 * Keeps a shape's drawing as tables of numbered objects and replays them, scaled from the shape's
 * original frame to its current one. New objects go into the last table until its size limit would
 * be passed, then into a fresh one. The table's index is part of each id, so lookup and deletion
 * search a single table. DrawXP takes the frame from the running animation and ends in Draw,
 * either directly or inside a graphics state turned about the frame's centre. Draw changes the
 * view factors only while its tables are being rendered and then puts the earlier ones back.
 */
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_general.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_io.h"
#include "documentshare/pdcommon/pd_graphic_context.h"
#include "platform/gfx/context.h"

namespace {

constexpr unsigned long kDrawingSet = 2;

}  // namespace

CPDShapeGeneral::CPDShapeGeneral() { SetShapeType(0); }

CPDShapeGeneral::~CPDShapeGeneral() { ClearAllDrawingObjectTables(); }

CPDObjectTable* CPDShapeGeneral::GetDrawingObjectTableAt(unsigned short index) const {
  return index < m_tables.size() ? m_tables[index].get() : nullptr;
}

// Takes ownership of the table. The stored count in m_general is left alone, so a caller has to
// keep it in step, as NewDrawingObjectTable and ReadKindData do.
bool CPDShapeGeneral::AddDrawingObjectTable(CPDObjectTable* table) {
  if (table == nullptr) return false;
  m_tables.emplace_back(table);
  return true;
}

CPDObjectTable* CPDShapeGeneral::NewDrawingObjectTable() {
  auto* table = new CPDObjectTable(GetPDDocument());
  table->SetObjectSet(kDrawingSet);
  ++m_general.tableCount;
  AddDrawingObjectTable(table);
  return table;
}

// Builds the id from the index of the last table, so the table an object goes into must already be
// at the end of m_tables. With three tables and object index 5 the id is (2 << 18) | 5 = 0x80005.
unsigned long CPDShapeGeneral::GetDrawingObjectID() {
  // The index stays within its 18 bits (1 to 0x3FFFF, then round again),
  // so it never reaches the table bits.
  s_dwGeneralShapeObjectIndex = s_dwGeneralShapeObjectIndex % kObjectIndexMask + 1;
  const unsigned long table = m_tables.empty() ? 0 : m_tables.size() - 1;
  return (table << 18) | s_dwGeneralShapeObjectIndex;
}

// On success the table item refers to the object itself, and DeleteDrawingObjectByID later deletes
// it, so the caller must not free it. A result of 0 leaves it with the caller.
unsigned long CPDShapeGeneral::AddDrawingObject(CPDIDObject* object) {
  if (object == nullptr) return 0;
  CPDObjectTable* table = m_general.tableCount == 0 || m_tables.empty() ? nullptr : m_tables.back().get();
  // The limit is tested before adding, in 64 bits so the sum cannot wrap. A table at 0x7FF0
  // refuses an object of 0x20 bytes, since 0x8010 exceeds 0x8000. An object larger than the limit
  // is still accepted, at the start of a new table.
  if (table == nullptr ||
      static_cast<unsigned long long>(table->GetObjectTableSize()) + object->GetSerializeSize() > kTableLimit) {
    table = NewDrawingObjectTable();
  }
  auto* item = new (std::nothrow) tagPDObjectTableItem{};
  if (item == nullptr) return 0;
  // Asked for only now, because the step above may have added the table whose index goes into the
  // id.
  const unsigned long id = GetDrawingObjectID();
  object->SetObjectID(id);
  item->dwObjectID = static_cast<uint32_t>(id);
  item->lOffset = -1;
  item->pObject = object;
  table->AddItem(item);
  table->SetObjectNumber(table->GetObjectNumber() + 1);
  return id;
}

// The upper bits choose the table and the whole id is then compared: 0x80005 is looked for in
// table 2 only. Tables must therefore keep their places in m_tables while ids of their objects are
// in use.
CPDIDObject* CPDShapeGeneral::GetDrawingObjectByID(unsigned long id) const {
  CPDObjectTable* table = GetDrawingObjectTableAt(static_cast<unsigned short>(id >> 18));
  if (table == nullptr) return nullptr;
  for (unsigned long i = 0; i < table->GetItemCount(); ++i) {
    tagPDObjectTableItem* item = table->GetItemAt(i);
    if (item != nullptr && item->dwObjectID == id) return item->pObject;
  }
  return nullptr;
}

// Answers true whether or not the id was found, so the result does not tell if anything was
// deleted.
bool CPDShapeGeneral::DeleteDrawingObjectByID(unsigned long id) {
  CPDObjectTable* table = GetDrawingObjectTableAt(static_cast<unsigned short>(id >> 18));
  if (table == nullptr) return true;
  for (unsigned long i = 0; i < table->GetItemCount(); ++i) {
    tagPDObjectTableItem* item = table->GetItemAt(i);
    if (item == nullptr || item->dwObjectID != id) continue;
    delete item->pObject;
    delete item;
    table->RemoveAt(i);
    // Only the first match is removed; the loop ends here because the item list has just changed
    // under its index.
    break;
  }
  return true;
}

bool CPDShapeGeneral::ClearAllDrawingObjectTables() {
  m_tables.clear();
  return true;
}

unsigned long CPDShapeGeneral::GetSerializeSize() {
  unsigned long size = CPDShape::GetSerializeSize() + 2;
  for (auto& t : m_tables) size += t->GetSerializeSize();
  return size;
}

// Reads the count, then that many tables, appending each one. The first table that fails ends the
// read with false: it is freed by its unique_ptr, while those read before it stay in the shape.
bool CPDShapeGeneral::ReadKindData(CPDArchive& ar, bool current, long, unsigned long) {
  uint16_t count = 0;
  {
    CPDReadErrorScope scope(ar);
    ar >> count;
    if (scope.Failed()) return false;
  }
  m_general.tableCount = count;
  for (unsigned i = 0; i < count; ++i) {
    auto table = std::make_unique<CPDObjectTable>(GetPDDocument());
    if (!table->SerializeFromArchive(ar, nullptr, current ? PDSER_CURRENT : PDSER_EARLY)) return false;
    AddDrawingObjectTable(table.release());
  }
  return true;
}

void CPDShapeGeneral::WriteKindData(CPDArchive& ar, bool current) {
  ar << m_general.tableCount;
  for (auto& t : m_tables) {
    // A table added without a document gets the shape's before it is written.
    if (t->GetDocument() == nullptr) t->SetDocument(GetPDDocument());
    t->SerializeToArchive(ar, current ? PDSER_CURRENT : PDSER_EARLY);
  }
}

bool CPDShapeGeneral::Draw(void* context, tagPDPoint at, CPDWbPage* page) {
  // The original size and position used below come from the saved properties, so a first draw has
  // to save them before anything is measured.
  if (!ArePropertiesSaved()) SaveProperties();
  if (!PassesDrawGate()) return false;
  const tagPDSize size = GetShapeSize();
  const tagPDSize org = GetOrgSize();
  if (IsGeneralFromEMF()) {
    // Objects of a converted metafile sit at page positions: the original
    // frame is mapped onto the current one. A zero original side keeps 1.
    const tagPDPoint o = GetOrgPosition();
    const double rx = org.cx != 0 ? static_cast<double>(size.cx) / org.cx : 1.0;
    const double ry = org.cy != 0 ? static_cast<double>(size.cy) / org.cy : 1.0;
    // Scaling also moves the recorded positions, and this shift makes up for it. With original x
    // 100, original width 200 and current width 400, rx is 2: a frame placed at 300 gives 300 -
    // 200 = 100, and an object recorded at 100 lands at 100 + 200 = 300.
    at.x = static_cast<int32_t>(at.x - o.x * rx);
    at.y = static_cast<int32_t>(at.y - o.y * ry);
  }
  // The context argument is the address of a GraphicContext pointer, not the graphic context
  // itself.
  GraphicContext* gc = context != nullptr ? *static_cast<GraphicContext**>(context) : nullptr;
  if (gc == nullptr) return false;
  gc->SetCurrentGC();
  if (GetPDDocument() == nullptr) return false;
  platform::gfx::Context* cg = gc->GetCurrentGC();
  if (cg != nullptr) cg->Save();
  if ((at.x != 0 || at.y != 0) && cg != nullptr) {
    // The origin is converted too and subtracted, which leaves the offset's length in device units
    // without the mapping's own origin. If the two points become (130, 70) and (30, 20), the move
    // is (100, 50).
    tagPOINT points[2] = {{at.x, at.y}, {0, 0}};
    LPtoDP(gc, points, 2);
    cg->Translate(static_cast<float>(points[0].x - points[1].x), static_cast<float>(points[0].y - points[1].y));
  }
  double keptX = 1.0, keptY = 1.0;
  // A zero side on either frame would give a zero or undefined factor, so the factors in force are
  // then left as they are.
  const bool scaled = size.cx != 0 && org.cx != 0 && size.cy != 0 && org.cy != 0;
  if (scaled) {
    DvGetViewExtFactor(keptX, keptY);
    const double fx = std::fabs(static_cast<double>(size.cx) / org.cx);
    const double fy = static_cast<double>(size.cy) / org.cy;
    DvSetViewExtFactor(fx, fy);
  }
  {
    // Made after the factors are set: it takes them when it is created.
    CPDRendering rendering(context, page);
    for (size_t i = 0; i < m_tables.size(); ++i) m_tables[i]->Draw(rendering, page);
  }
  // The factors outlive this call, so the kept ones go back once the rendering object is gone.
  if (scaled) DvSetViewExtFactor(keptX, keptY);
  if (cg != nullptr) cg->Restore();
  return true;
}

// ---- general shapes ------------------------------------------------------------------------

void CPDShapeGeneral::DrawXP(void* context, tagPDPoint, unsigned char original, tagPDAnimObject* anim,
                             CPDWbPage* page) {
  const AnimFrame f = BeginDrawXP(original, anim);
  if (original != 0) {
    Draw(context, f.position, page);
    return;
  }
  if (!f.draw || f.size.cx == 0 || f.size.cy == 0) return;
  // Rotation is in tenths of a degree: 3600 or -3600 is a whole turn and draws directly, while 900
  // or 1800 takes the turned path.
  if (f.rotation % 3600 == 0) {
    Draw(context, f.position, page);
  } else {
    DrawXP(context, f.rotation, anim, page);
  }
}

void CPDShapeGeneral::DrawXP(void* context, int16_t angle, tagPDAnimObject*, CPDWbPage* page) {
  PDLog::DebugInfo(L"ShapeGeneral Rotate: %d", angle / 10);
  GraphicContext* gc = context != nullptr ? *static_cast<GraphicContext**>(context) : nullptr;
  if (gc == nullptr) return;
  const tagPDPoint p = GetShapePosition();
  const tagPDSize s = GetShapeSize();
  // Sizes may be negative, so the corners are put in order before they are converted.
  tagPDRect r{std::min(p.x, p.x + s.cx), std::min(p.y, p.y + s.cy), std::max(p.x, p.x + s.cx),
              std::max(p.y, p.y + s.cy)};
  PDRectLPtoDP(context, &r);
  // The turn is made in device units, hence the centre of the converted rectangle. Adding 0.5
  // before truncating rounds a positive half up: edges 10 and 21 give 15.5, then 16.
  const tagPDPoint centre{PDTruncate<int32_t>((static_cast<double>(r.left) + r.right) / 2.0 + 0.5),
                          PDTruncate<int32_t>((static_cast<double>(r.top) + r.bottom) / 2.0 + 0.5)};
  const tagPDRect turned = RectRotate(&r, &centre, -angle / 10.0);
  // The union only decides whether there is anything to draw; it sets no clip.
  const tagPDRect area = RectOr(&r, &turned);
  if (area.left >= area.right || area.top >= area.bottom) return;
  platform::gfx::Context* cg = gc->GetCurrentGC();
  if (cg == nullptr) return;
  cg->Save();
  if (angle != 0) {
    // Coordinates pass through these three in reverse: the centre moves to the origin, the turn is
    // made, and the centre moves back. Without the two moves the shape would swing about the
    // context's origin. An angle of 900 becomes about 1.5708 radians.
    cg->Translate(centre.x, centre.y);
    cg->Rotate(angle * 3.1415 / 1800);
    cg->Translate(-centre.x, -centre.y);
  }
  Draw(context, p, page);
  cg->Restore();
}
