/*
 * Reads, writes and draws a group of shapes placed on a page, and answers notifications for it.
 * Both readers go through ReadCore, which fills the record, and ReadEntries, which finds each
 * shape on a page by id and links it with the group in both directions. Both writers first restore
 * the saved geometry and settle the stored count, and only then call WriteCore. The group owns its
 * items but not the shapes they point to, so those shapes must still exist when the group drops
 * its items.
 */
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "documentshare/image/gem_point.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_obj_io.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_io.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace {

constexpr unsigned short kUnknownType = 254;

// A static inside the function is built on first use, so the source can be set or read even while
// other static objects are still being initialised.
std::function<unsigned()>& RandomSource() {
  static std::function<unsigned()> source;
  return source;
}

}  // namespace

void CPDShapeGroup::SetRandomSource(std::function<unsigned()> source) { RandomSource() = std::move(source); }

unsigned CPDShapeGroup::DrawRandom() {
  const std::function<unsigned()>& source = RandomSource();
  return source ? source() : static_cast<unsigned>(std::rand());
}

CPDShapeGroup::CPDShapeGroup() {
  SetObjectType(kType);
  // The record starts zeroed, but 0 would pass for a real id: HasActionSettins and
  // HasAnimationSettings take only kNoID to mean there is none.
  m_rec.actionSettingsID = m_rec.animationSettingsID = m_rec.thirdID = kNoID;
}

CPDShapeGroup::~CPDShapeGroup() { DeleteAllShapeItems(); }

CPDWbPage* CPDShapeGroup::CurrentPage() const {
  return m_pDocument != nullptr ? m_pDocument->GetCurrentPage() : nullptr;
}

CPDShape* CPDShapeGroup::ShapeAt(size_t index) const {
  return index < m_items.size() && m_items[index] != nullptr ? m_items[index]->shape : nullptr;
}

// ---- items -----------------------------------------------------------------------

bool CPDShapeGroup::AddShapeItem(tagPDShapeItem* item) {
  if (item == nullptr) return false;
  if (item->shape != nullptr) item->shape->SetShapeGroup(this);
  m_items.emplace_back(item);
  return true;
}

bool CPDShapeGroup::DeleteShapeItemAt(unsigned short index) {
  if (index >= m_items.size()) return false;
  m_items.erase(m_items.begin() + index);
  return true;
}

// Clears each shape's link to the group before its item goes, since the shapes live on and would
// otherwise point at a group that may be about to be destroyed.
bool CPDShapeGroup::DeleteAllShapeItems() {
  while (!m_items.empty()) {
    if (m_items.front()->shape != nullptr) m_items.front()->shape->SetShapeGroup(nullptr);
    m_items.erase(m_items.begin());
  }
  return true;
}

// Moves each item and its shape together so the two placements stay equal. Items without a shape
// do not move but are counted in the result, and the group's own position stays as it was.
long CPDShapeGroup::AdjustPositionForReplaceText(long dx, long dy) {
  for (auto& item : m_items) {
    if (item->shape == nullptr) continue;
    item->x = static_cast<int32_t>(item->x + dx);
    item->y = static_cast<int32_t>(item->y + dy);
    item->shape->SetShapePosition(tagPDPoint{item->x, item->y});
  }
  return static_cast<long>(m_items.size());
}

// The corners are not put in order: a negative width leaves right smaller than left.
void CPDShapeGroup::GetNormalBoundRect(tagPDRect* rect) const {
  if (rect == nullptr) return;
  *rect =
      tagPDRect{m_rec.position.x, m_rec.position.y, m_rec.position.x + m_rec.size.cx, m_rec.position.y + m_rec.size.cy};
}

// ---- stored record ---------------------------------------------------------------

bool CPDShapeGroup::ReadCore(CPDArchive& ar, CPDWbPage* page, unsigned char& count) {
  // The core (and the bound its flags announce) read whole and taken apart
  // in place: nothing of the record is kept unless all of it is there.
  unsigned char b[kCoreSize + 8];
  {
    CPDReadErrorScope scope(ar);
    // The flags in byte 0 decide the length: 26 bytes without a bound, 34 with one. The second
    // read continues where the first stopped, so the entries follow directly in either case.
    const bool whole = ar.ReadExact(b, kCoreSize) && ((b[0] & kFlagBound) == 0 || ar.ReadExact(b + kCoreSize, 8));
    if (!whole || scope.Failed()) return false;
  }
  auto u16 = [&b](size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); };
  // Passing through int16_t keeps the sign: the bytes FE FF make 0xFFFE, which is -2.
  auto i16 = [&u16](size_t at) { return static_cast<int16_t>(u16(at)); };
  auto u32 = [&b](size_t at) {
    // Each byte is widened to unsigned before its shift, so a high byte of 0x80 or more does not
    // run into the sign bit of an int.
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
  };
  m_rec.flags = b[0];
  m_rec.shapeCount = b[1];
  m_rec.position = tagPDPoint{i16(2), i16(4)};
  m_rec.size = tagPDSize{i16(6), i16(8)};
  m_rec.rotation = i16(10);
  m_rec.zOrder = u16(12);
  m_rec.actionSettingsID = u32(14);
  m_rec.animationSettingsID = u32(18);
  m_rec.thirdID = u32(22);
  if ((b[0] & kFlagBound) != 0) {
    for (size_t k = 0; k < 4; ++k) m_rec.bound[k] = i16(kCoreSize + 2 * k);
  }
  count = m_rec.shapeCount;
  return ReadEntries(ar, page, count);
}

bool CPDShapeGroup::ReadEntries(CPDArchive& ar, CPDWbPage* page, unsigned long count) {
  if (count == 0) return true;
  // The whole block must be there before anything is allocated.
  if (!pdobj::Fits(ar, static_cast<unsigned long long>(count) * kEntrySize)) return false;
  std::vector<unsigned char> block(count * kEntrySize);
  if (!ar.ReadExact(block.data(), block.size())) return false;
  // The early form hands in no page, so its shapes are looked up on the document's working page.
  // With no page at all, every entry is skipped without a warning and the read still succeeds.
  if (page == nullptr && m_pDocument != nullptr) page = m_pDocument->GetWorkingPage();
  unsigned long lost = 0;
  for (unsigned long i = 0; i < count; ++i) {
    const unsigned char* e = block.data() + i * kEntrySize;
    const int32_t x = static_cast<int16_t>(e[0] | e[1] << 8);
    const int32_t y = static_cast<int16_t>(e[2] | e[3] << 8);
    const uint32_t id = e[4] | uint32_t{e[5]} << 8 | uint32_t{e[6]} << 16 | uint32_t{e[7]} << 24;
    CPDIDObject* obj = page != nullptr ? page->GetObjectByID(id) : nullptr;
    if (obj == nullptr || obj->GetObjectType() == kUnknownType || obj->IsUnknownObject() ||
        obj->GetObjectType() != CPDShape::kType || IsGlobalObject(id)) {
      // Only shapes the page was expected to hold count as lost; an id of a global object is
      // passed over in silence. A missing shape does not fail the read.
      if (page != nullptr && !IsGlobalObject(id)) ++lost;
      continue;
    }
    auto* shape = dynamic_cast<CPDShape*>(obj);
    // A shape has one group: a shape another group already places is not
    // taken again, or that group would keep an item naming it after the
    // shape is gone.
    if (shape == nullptr || (shape->GetShapeGroup() != nullptr && shape->GetShapeGroup() != this)) {
      ++lost;
      continue;
    }
    shape->SetShapeGroup(this);
    AddShapeItem(new tagPDShapeItem{x, y, shape});
    shape->SetShapePosition(tagPDPoint{x, y});
    const tagPDSize& size = shape->GetShapeSize();
    // The centre is the placement plus half the size, rounded down: x 100 with width 301 gives
    // 250.
    shape->SetShapeCentroid(tagPDPoint{x + (size.cx >> 1), y + (size.cy >> 1)});
  }
  // Said once per group, so a page that draws short can be told from a
  // whole one.
  if (lost > 0) {
    PDLog::DebugWarn(L"CPDShapeGroup %x: %lu of its %lu shapes are not on the page; it draws without them",
                     static_cast<unsigned>(GetObjectID()), lost, count);
  }
  return true;
}

// The stored count is one byte. With 300 items it becomes 255 and the flag is set, and Do_Write
// puts the other 45 after the record's later fields. It must run before WriteCore, which writes
// both the count and the flag.
void CPDShapeGroup::PrepareShapeCount() {
  if (m_items.size() > 255) {
    m_rec.shapeCount = 255;
    m_rec.flags |= kFlagManyItems;
  } else {
    m_rec.shapeCount = static_cast<unsigned char>(m_items.size());
  }
}

// The fields before the bound take 1 + 1 + 4×2 + 2 + 2 + 3×4 = 26 bytes, which is kCoreSize.
// ReadCore picks them out by fixed offsets, so order and widths must change in both places
// together. Positions and sizes are cut to 16 bits.
void CPDShapeGroup::WriteCore(CPDArchive& ar) {
  ar << m_rec.flags << m_rec.shapeCount << static_cast<int16_t>(m_rec.position.x)
     << static_cast<int16_t>(m_rec.position.y) << static_cast<int16_t>(m_rec.size.cx)
     << static_cast<int16_t>(m_rec.size.cy) << m_rec.rotation << m_rec.zOrder
     << static_cast<unsigned int>(m_rec.actionSettingsID) << static_cast<unsigned int>(m_rec.animationSettingsID)
     << static_cast<unsigned int>(m_rec.thirdID);
  if ((m_rec.flags & kFlagBound) != 0) ar << m_rec.bound[0] << m_rec.bound[1] << m_rec.bound[2] << m_rec.bound[3];
  WriteEntries(ar, 0, m_rec.shapeCount);
}

// Writes the items from one index up to, but not including, the other. An item without a shape
// still takes its eight bytes, with kNoID, so the number of entries agrees with the count written
// before them.
void CPDShapeGroup::WriteEntries(CPDArchive& ar, size_t from, size_t to) {
  for (size_t i = from; i < to && i < m_items.size(); ++i) {
    const tagPDShapeItem& item = *m_items[i];
    const unsigned long id = item.shape != nullptr ? item.shape->GetObjectID() : kNoID;
    ar << static_cast<int16_t>(item.x) << static_cast<int16_t>(item.y) << static_cast<unsigned int>(id);
  }
}

// After the core come three optional fields, each read only while the budget lasts and the one
// before it was read without error. A record that ends right after the core is therefore complete,
// and the missing fields keep their values.
bool CPDShapeGroup::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long budget, CPDWbPage* page) {
  const long start = ar.GetPosition();
  unsigned char count = 0;
  if (!ReadCore(ar, page, count)) return false;
  auto left = [&] {
    const long used = ar.GetPosition() - start;
    // An overrun, or a position before the start, counts as nothing left, so the unsigned
    // subtraction cannot wrap to a huge remainder.
    return used >= 0 && static_cast<unsigned long>(used) < budget ? budget - static_cast<unsigned long>(used) : 0;
  };
  bool ok = true;
  if (left() > 0) {
    CPDReadErrorScope scope(ar);
    unsigned int tags = 0;
    ar >> tags;
    if (!scope.Failed()) m_rec.tagsID = tags;
    ok = !scope.Failed();
  }
  if (ok && left() > 0) {
    CPDReadErrorScope scope(ar);
    uint16_t kind = 0;
    ar >> kind;
    // A kind above 5 is dropped without failing the read, and the fields after it are still read.
    if (!scope.Failed() && kind <= 5) m_rec.kind = kind;
    ok = !scope.Failed();
  }
  if (ok && left() > 0) {
    CPDReadErrorScope scope(ar);
    int32_t extra = 0;
    ar >> extra;
    ok = !scope.Failed();
    // Remembered even when the count is 0, so that Do_Write puts the field out again.
    m_bReadExtraCount = ok;
    // A count claiming more entries than the record holds is refused.
    if (ok && extra > 0) {
      // A count of 45 needs 360 bytes of the remaining budget. ReadEntries by itself checks only
      // against the archive, which may go on past this record.
      ok = static_cast<unsigned long long>(extra) * kEntrySize <= left() && ReadEntries(ar, page, extra);
    }
  }
  // Taken even when one of the optional fields failed, because the core's geometry is already in
  // the record.
  SaveProperties();
  return ok;
}

bool CPDShapeGroup::Do_Write(CPDArchive& ar, CPDDoc&) {
  // An animation may have moved the live geometry; the saved geometry has to be back in the record
  // before it is written.
  RestoreProperties();
  PrepareShapeCount();
  SeekObjectHeader(ar, 4);
  WriteCore(ar);
  const uint16_t kind = m_rec.kind >= 1 && m_rec.kind <= 5 ? static_cast<uint16_t>(m_rec.kind) : 0;
  ar << static_cast<unsigned int>(m_rec.tagsID) << kind;
  if (m_rec.shapeCount < m_items.size() || m_bReadExtraCount) {
    // With 300 items this is 300 - 255 = 45; with 255 or fewer it is 0 and no entries follow.
    ar << static_cast<int32_t>(m_items.size() - m_rec.shapeCount);
    WriteEntries(ar, m_rec.shapeCount, m_items.size());
  }
  return true;
}

bool CPDShapeGroup::Do_Read_Early(CPDArchive& ar) {
  if (ReadHeader_Early(ar) == 0) return false;
  {
    CPDReadErrorScope scope(ar);
    unsigned char type = 0;
    unsigned int size = 0, id = 0;
    ar >> type >> size >> id;
    if (scope.Failed()) return false;
    // The copy's size and id stand; the object keeps its own type so that
    // a copy naming another type cannot pass the group off as that type.
    SetObjectSize(size);
    SetObjectID(id);
  }
  unsigned char count = 0;
  const bool ok = ReadCore(ar, nullptr, count);
  SaveProperties();
  return ok;
}

// The record's size is known only once it is written, so the header goes out twice: first to take
// its place, then over itself with the measured size. Both passes must have the same length, or
// the second would run into the core.
bool CPDShapeGroup::Do_Write_Early(CPDArchive& ar) {
  RestoreProperties();
  PrepareShapeCount();
  const long start = ar.Tell();
  auto header = [&] {
    WriteHeader_Early(ar, 4);
    const unsigned short type = GetObjectType();
    ar << static_cast<unsigned char>(type > 255 ? 0 : type) << static_cast<unsigned int>(GetObjectSize())
       << static_cast<unsigned int>(GetObjectID());
  };
  header();
  WriteCore(ar);
  const long end = ar.Tell();
  // The size includes the header: from 1000 to 1100 it is 100.
  SetObjectSize(static_cast<unsigned long>(end - start));
  ar.Seek(CPDArchive::PDSeekBegin, start);
  header();
  // Returns to the end of the record, so that whatever is written next does not overwrite the
  // core.
  ar.Seek(CPDArchive::PDSeekBegin, end);
  return true;
}

// ---- drawing -----------------------------------------------------------------------

void CPDShapeGroup::Draw(void* context, CPDWbPage* page) {
  for (size_t i = 0; i < m_items.size(); ++i) {
    tagPDShapeItem* item = m_items[i].get();
    if (item != nullptr && item->shape != nullptr) item->shape->Draw(context, tagPDPoint{item->x, item->y}, page);
  }
}

// While the drawing runs, IsAnimatingOver answers true if asBuilt is set; afterwards the earlier
// state is back. A zero asBuilt does not clear the flag, it draws the build as it stands.
void CPDShapeGroup::Draw(void* context, unsigned char asBuilt, CPDWbPage* page) {
  const unsigned char over = m_bAnimatingOver;
  if (asBuilt != 0) m_bAnimatingOver = 1;
  Draw(context, page);
  m_bAnimatingOver = over;
}

// ---- quick-start notifications -------------------------------------------------------

bool CPDShapeGroup::Notify(unsigned long code, unsigned long a, unsigned long b, unsigned long c) {
  CPDWbPage* page = CurrentPage();
  if (page == nullptr) return false;
  SetCmdDispatch(PDGlobal::GetApp());
  switch (code) {
    case 1:
    case 2:
    case 7:
    case 8:
    case 9:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20: page->OnShapeEffect(this, code, b, c); break;
    case 3: OnNamedAction(a, b, c); break;
    case 4: ShowHandCursor(static_cast<unsigned char>(b & 0xFF)); break;
    // For this code b and c carry the addresses of the text and of a point, so both must stay
    // valid during the call.
    case 5: ShowToolTip(a, reinterpret_cast<const wchar_t*>(b), reinterpret_cast<const tagPDPoint*>(c)); break;
    case 6: HideToolTip(a); break;
    default: break;
  }
  return true;
}

// ---- registration ----------------------------------------------------------------------

namespace {

// Reads the record into a temporary shape that is then discarded, so what remains is the archive's
// new position and whether the read succeeded.
bool ReadShapeCommon(CPDArchive& ar, CPDDocument& doc, unsigned char mode) {
  CPDShape scratch;
  return scratch.ReadShapeObjectFromArchive(ar, doc, mode);
}

}  // namespace

void RegisterShapeObjects() {
  RegisterTagObjects();
  // Registered on each call, unlike the shape kinds below. The new group ignores the document and
  // page given here, since its shapes are resolved later, when its record is read.
  CPDObjectFactory::Register(CPDShapeGroup::kType, [](CPDDocument&, CPDWbPage*) -> std::unique_ptr<CPDIDObject> {
    return std::make_unique<CPDShapeGroup>();
  });
  CPDObjectFactory::SetShapeCommonReader(&ReadShapeCommon);
  // A kind without a class of its own reads as the base shape; the framing
  // keeps its data as the record's unread bytes. A kind registered already
  // keeps its class: a reader set up later in the same process (the
  // recorder's) must not turn a drawing engine's shapes into bare ones.
  for (PDShapeClass cls :
       {PDShapeClass::General, PDShapeClass::AutoBoxedShape, PDShapeClass::AutoShape, PDShapeClass::AutoPolyline,
        PDShapeClass::AutoFreeform, PDShapeClass::Picture, PDShapeClass::Media}) {
    if (CPDObjectFactory::HasShape(cls)) continue;
    CPDObjectFactory::RegisterShape(cls, []() -> std::unique_ptr<CPDIDObject> { return std::make_unique<CPDShape>(); });
  }
}
