// The group's animatable state: snapshot, reference frame, live geometry,
// centres, and the per-target status, opacity, skew, visibility, mask and
// transparency colour, each routed to the group, its first shape or that
// shape's text box.
#include <algorithm>
#include <cmath>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/image/gem_point.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_values.h"
#include "documentshare/zpdf/pdcore/gceng/pd_gceng.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"

namespace {

// Keeps the group's position, size and rotation in three layers: the snapshot SaveProperties takes
// once, a reference frame that the moves write, and the live record that AdjustLocation rebuilds
// from the other two. Moves are measured from the snapshot, so a later one replaces an earlier one
// of its kind instead of adding to it. Per-target values go through RouteOf to a single holder,
// whereas EveryTarget and UniteRects walk the items. The drawing code picks its path and its area
// from the status bits, opacity, mask and rectangles answered here.
constexpr double kTenthToRadian = 0.00174533;

// Sums of stored coordinates and animation offsets saturate instead of
// wrapping.
int32_t Add32(int32_t a, int64_t b) {
  // The sum is made in 64 bits and then clamped: 2147483600 plus 100 gives 2147483647, where a
  // 32-bit sum would overflow.
  return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
}

CPDTextBoxAnimOps& Ops() { return PDTextBoxAnimOps(); }

}  // namespace

// ---- routing ------------------------------------------------------------------------

CPDTextBox* CPDShapeGroup::FirstTextBox() {
  CPDShape* shape = FirstShape();
  return shape != nullptr && shape->HasTextBox() ? shape->GetCPDTextBox(nullptr) : nullptr;
}

// Decides which object holds the value for a target. The text box is offered only for a target of
// text without the shape, and only when the first shape really has one, because the kTextBox
// branches dereference FirstTextBox without a test.
PDAnimRoute CPDShapeGroup::RouteOf(const tagPDAnimObject* target) {
  CPDShape* shape = FirstShape();
  const bool box = shape != nullptr && shape->HasTextBox() && PDIsAnimText(target) && !PDIsAnimShape(target) &&
                   shape->GetCPDTextBox(nullptr) != nullptr;
  return PDRouteAnimTarget(target, shape != nullptr, box);
}

// ---- snapshot -----------------------------------------------------------------------

void CPDShapeGroup::SaveProperties() {
  // Taken once: the flag stays set, so calls after the first move cannot overwrite the original
  // values with moved ones. The methods that use the snapshot call this first, which makes the
  // first of them the moment the original is fixed.
  if (m_bPropertiesSaved != 0) return;
  // The reference frame starts equal to the original, so a group that was never moved has no
  // displacement, scale or turn to apply.
  m_ptOrgPosition = m_ptCurRefPosition = m_rec.position;
  m_szOrgSize = m_szCurRefSize = m_rec.size;
  m_nOrgRotation = m_nCurRefRotation = m_rec.rotation;
  m_bPropertiesSaved = 1;
}

// Puts back the live record only. The reference frame keeps its last values and the snapshot stays
// valid, so a later move still starts from the same original. Without a snapshot there is nothing
// to restore and the record is left alone.
void CPDShapeGroup::RestoreProperties() {
  if (m_bPropertiesSaved == 0) return;
  m_rec.position = m_ptOrgPosition;
  m_rec.size = m_szOrgSize;
  m_rec.rotation = m_nOrgRotation;
}

// Carries the snapshot down to the shapes and their text boxes, which keep their own originals;
// SaveProperties alone covers just the group's record.
void CPDShapeGroup::SaveAllProperties() {
  SaveProperties();
  for (size_t i = 0; i < m_items.size(); ++i) {
    CPDShape* shape = ShapeAt(i);
    if (shape == nullptr) continue;
    shape->SaveProperties();
    if (shape->HasTextBox()) {
      if (CPDTextBox* box = shape->GetCPDTextBox(nullptr)) Ops().SaveProperties(*box, nullptr);
    }
  }
}

// The box before animation, without rotation. If no snapshot exists yet it is taken here, so the
// answer is then the present record.
tagPDRect CPDShapeGroup::GetOrgBoundRectXP() {
  SaveProperties();
  return {m_ptOrgPosition.x, m_ptOrgPosition.y, m_ptOrgPosition.x + m_szOrgSize.cx,
          m_ptOrgPosition.y + m_szOrgSize.cy};
}

// Reads the live record, so it follows the moves. It is const and takes no snapshot.
tagPDRect CPDShapeGroup::GetCurBoundRectXP() const {
  return {m_rec.position.x, m_rec.position.y, m_rec.position.x + m_rec.size.cx, m_rec.position.y + m_rec.size.cy};
}

// For the group the answer is its own snapshot, while a shape or text box answers from the state
// it keeps itself. A target that leads nowhere gives (0, 0).
tagPDPoint CPDShapeGroup::GetOrgPosition(tagPDAnimObject* target) {
  SaveProperties();
  switch (RouteOf(target)) {
    case PDAnimRoute::kGroup:
      return m_ptOrgPosition;
    case PDAnimRoute::kShape:
      return FirstShape()->GetOrgPosition();
    case PDAnimRoute::kTextBox:
      return Ops().GetOrgPosition(*FirstTextBox(), nullptr, target);
    case PDAnimRoute::kNone:
      break;
  }
  return {};
}

tagPDSize CPDShapeGroup::GetOrgSize(tagPDAnimObject* target) {
  SaveProperties();
  switch (RouteOf(target)) {
    case PDAnimRoute::kGroup:
      return m_szOrgSize;
    case PDAnimRoute::kShape:
      return FirstShape()->GetOrgSize();
    case PDAnimRoute::kTextBox:
      return Ops().GetOrgSize(*FirstTextBox(), target);
    case PDAnimRoute::kNone:
      break;
  }
  return {};
}

int16_t CPDShapeGroup::GetOrgRotation() {
  SaveProperties();
  return m_nOrgRotation;
}

// ---- reference frame ---------------------------------------------------------------

tagPDPoint CPDShapeGroup::GetOrgRefPosition(tagPDAnimObject* target) {
  // The group keeps no separate original reference: its snapshot serves as both, so this matches
  // GetOrgPosition on the group route. Shapes and text boxes are asked for their own reference
  // values.
  SaveProperties();
  switch (RouteOf(target)) {
    case PDAnimRoute::kGroup:
      return m_ptOrgPosition;
    case PDAnimRoute::kShape:
      return FirstShape()->GetOrgRefPosition();
    case PDAnimRoute::kTextBox:
      return Ops().GetOrgRefPosition(*FirstTextBox(), target);
    case PDAnimRoute::kNone:
      break;
  }
  return {};
}

// The group's answer is the value last written by Offset or SetCurRefPosition, before
// AdjustLocation corrects it for scaling and turning. It can therefore differ from m_rec.position.
tagPDPoint CPDShapeGroup::GetCurRefPosition(tagPDAnimObject* target) {
  SaveProperties();
  switch (RouteOf(target)) {
    case PDAnimRoute::kGroup:
      return m_ptCurRefPosition;
    case PDAnimRoute::kShape:
      return FirstShape()->GetCurRefPosition();
    case PDAnimRoute::kTextBox:
      return Ops().GetCurRefPosition(*FirstTextBox(), target);
    case PDAnimRoute::kNone:
      break;
  }
  return {};
}

tagPDSize CPDShapeGroup::GetOrgRefSize(tagPDAnimObject* target) {
  SaveProperties();
  switch (RouteOf(target)) {
    case PDAnimRoute::kGroup:
      return m_szOrgSize;
    case PDAnimRoute::kShape:
      return FirstShape()->GetOrgRefSize();
    case PDAnimRoute::kTextBox:
      return Ops().GetOrgRefSize(*FirstTextBox(), target);
    case PDAnimRoute::kNone:
      break;
  }
  return {};
}

tagPDSize CPDShapeGroup::GetCurRefSize(tagPDAnimObject* target) {
  SaveProperties();
  switch (RouteOf(target)) {
    case PDAnimRoute::kGroup:
      return m_szCurRefSize;
    case PDAnimRoute::kShape:
      return FirstShape()->GetCurRefSize();
    case PDAnimRoute::kTextBox:
      return Ops().GetCurRefSize(*FirstTextBox(), target);
    case PDAnimRoute::kNone:
      break;
  }
  return {};
}

int16_t CPDShapeGroup::GetOrgRefRotation(tagPDAnimObject* target) {
  SaveProperties();
  switch (RouteOf(target)) {
    case PDAnimRoute::kGroup:
      return m_nOrgRotation;
    case PDAnimRoute::kShape:
      return FirstShape()->GetOrgRefRotation();
    case PDAnimRoute::kTextBox:
      return Ops().GetOrgRefRotation(*FirstTextBox(), target);
    case PDAnimRoute::kNone:
      break;
  }
  return 0;
}

int16_t CPDShapeGroup::GetCurRefRotation(tagPDAnimObject* target) {
  SaveProperties();
  switch (RouteOf(target)) {
    case PDAnimRoute::kGroup:
      return m_nCurRefRotation;
    case PDAnimRoute::kShape:
      return FirstShape()->GetCurRefRotation();
    case PDAnimRoute::kTextBox:
      return Ops().GetCurRefRotation(*FirstTextBox(), target);
    case PDAnimRoute::kNone:
      break;
  }
  return 0;
}

void CPDShapeGroup::SetCurRefPosition(tagPDPoint p) {
  // The snapshot must come first: taken afterwards, it would reset the reference frame to the
  // record and lose the new value. The live record does not change until AdjustLocation next runs.
  // The same holds for the size and rotation setters below.
  SaveProperties();
  m_ptCurRefPosition = p;
}

void CPDShapeGroup::SetCurRefSize(tagPDSize s) {
  SaveProperties();
  m_szCurRefSize = s;
}

void CPDShapeGroup::SetCurRefRotation(int16_t r) {
  SaveProperties();
  m_nCurRefRotation = r;
}

// ---- moves ----------------------------------------------------------------------------

template <class ShapeOp, class TextOp>
void CPDShapeGroup::EveryTarget(const tagPDAnimObject* target, ShapeOp shapeOp, TextOp textOp) {
  // Applies one operation to each shape and one to each text box, as far as the target covers
  // them. Unlike RouteOf, it does not stop at the first shape, so moves and visibility reach the
  // whole group.
  const bool shapes = PDIsAnimShape(target), text = PDIsAnimText(target);
  for (size_t i = 0; i < m_items.size(); ++i) {
    CPDShape* shape = ShapeAt(i);
    if (shape == nullptr) continue;
    if (shapes) shapeOp(*shape);
    if (text && shape->HasTextBox()) {
      if (CPDTextBox* box = shape->GetCPDTextBox(nullptr)) textOp(*box);
    }
  }
}

void CPDShapeGroup::Offset(int32_t dx, int32_t dy, tagPDAnimObject* target) {
  SaveProperties();
  if (PDIsAnimShape(target)) {
    // Counted from the original position: with x at 1000, Offset by 200 and then by 300 ends at
    // 1300, not 1500. The reference is written before AdjustLocation, which reads it.
    m_ptCurRefPosition = {Add32(m_ptOrgPosition.x, dx), Add32(m_ptOrgPosition.y, dy)};
    AdjustLocation(target);
  }
  // Shapes and text boxes get the offset itself, not the group's new position, because each
  // applies it to its own state. This also runs for a text-only target, where the group's frame
  // stays put.
  EveryTarget(
      target, [&](CPDShape& s) { s.Offset(dx, dy, target); },
      [&](CPDTextBox& b) { Ops().Offset(b, dx, dy, target); });
}

void CPDShapeGroup::Scale(float sx, float sy, tagPDAnimObject* target) {
  SaveProperties();
  if (PDIsAnimShape(target)) {
    // The factors apply to the original size, so repeated calls do not compound: a width of 2000
    // scaled by 1.5 gives 3000 every time. AdjustLocation then shifts the position to keep the
    // centre.
    const float w = static_cast<float>(m_szOrgSize.cx) * sx, h = static_cast<float>(m_szOrgSize.cy) * sy;
    m_szCurRefSize = {PDRound<int32_t>(w), PDRound<int32_t>(h)};
    AdjustLocation(target);
  }
  EveryTarget(
      target, [&](CPDShape& s) { s.Scale(sx, sy, target); },
      [&](CPDTextBox& b) { Ops().Scale(b, sx, sy, target); });
}

void CPDShapeGroup::Rotate(int32_t angle, tagPDAnimObject* target) {
  SaveProperties();
  // The angle is narrowed to 16 bits before it is used, so the group and its items turn by the
  // same value.
  const auto a = static_cast<int16_t>(angle);
  if (PDIsAnimShape(target)) {
    // The group stores original plus turn, in tenths of a degree: an original of 300 turned by 900
    // gives 1200. The items below receive only the turn.
    m_nCurRefRotation = static_cast<int16_t>(a + m_nOrgRotation);
    AdjustLocation(target);
  }
  EveryTarget(
      target, [&](CPDShape& s) { s.Rotate(a, target); }, [&](CPDTextBox& b) { Ops().Rotate(b, a, target); });
}

void CPDShapeGroup::ResetPosition(tagPDPoint p, tagPDAnimObject* target) {
  SaveProperties();
  // Turns a wanted position into an offset from the original: 1500 asked with an original of 1000
  // gives 500. The difference is taken in 64 bits and clamped, since two far-apart 32-bit
  // coordinates can differ by more than 32 bits hold.
  const int64_t dx = static_cast<int64_t>(p.x) - m_ptOrgPosition.x, dy = static_cast<int64_t>(p.y) - m_ptOrgPosition.y;
  Offset(static_cast<int32_t>(std::clamp<int64_t>(dx, INT32_MIN, INT32_MAX)),
         static_cast<int32_t>(std::clamp<int64_t>(dy, INT32_MIN, INT32_MAX)), target);
}

void CPDShapeGroup::ResetSize(tagPDSize s, tagPDAnimObject* target) {
  SaveProperties();
  // A zero side counts as 1, so the factor is the size asked itself.
  const float sx = static_cast<float>(s.cx) / static_cast<float>(m_szOrgSize.cx != 0 ? m_szOrgSize.cx : 1);
  // Turns a wanted size into a factor of the original, as Scale expects: 3000 asked for an
  // original of 2000 gives 1.5. The items are then scaled by that factor rather than set to the
  // size.
  const float sy = static_cast<float>(s.cy) / static_cast<float>(m_szOrgSize.cy != 0 ? m_szOrgSize.cy : 1);
  Scale(sx, sy, target);
}

// The angle is a turn added to the original rotation, not an absolute direction; Rotate already
// measures from the original, so nothing has to be converted.
void CPDShapeGroup::ResetRotation(int32_t angle, tagPDAnimObject* target) { Rotate(angle, target); }

void CPDShapeGroup::AdjustLocation(tagPDAnimObject*) {
  SaveProperties();
  // Rebuilds the live record from the reference frame in a fixed order: size, then position, then
  // the turn, because the turn works on the centre of the box already sized and placed. Callers
  // update the reference frame beforehand. The target has no influence.
  m_rec.size = m_szCurRefSize;
  if (m_szCurRefSize.cx == m_szOrgSize.cx && m_szCurRefSize.cy == m_szOrgSize.cy) {
    m_rec.position = m_ptCurRefPosition;
  } else {
    // Half the change in size is added to the position, so scaling keeps the centre: at x 1000,
    // growing from 2000 to 3000 wide gives 1000 - 500 = 500, and the centre stays at 2000. Doubles
    // keep the difference from overflowing.
    m_rec.position = {PDRound<int32_t>(m_ptCurRefPosition.x + (m_szOrgSize.cx - static_cast<double>(m_szCurRefSize.cx)) * 0.5),
                      PDRound<int32_t>(m_ptCurRefPosition.y + (m_szOrgSize.cy - static_cast<double>(m_szCurRefSize.cy)) * 0.5)};
  }
  m_rec.rotation = m_nCurRefRotation;
  const auto d = static_cast<int16_t>(m_nCurRefRotation - m_nOrgRotation);
  // Whole turns, 3600 tenths of a degree, leave the box where it is, so only the stored rotation
  // changes.
  if (d % 3600 == 0) return;
  const tagPDPoint pivot = GetCurAnimCenter();
  const tagPDPoint moving = Centroid(&m_rec.position, &m_rec.size);
  // A box centred on the pivot turns in place. Otherwise its centre has to travel round the pivot.
  if (pivot.x == moving.x && pivot.y == moving.y) return;
  tagPDPoint turned = moving;
  // The angle goes from tenths of a degree to radians: 900 becomes about 1.5708, a quarter turn.
  RotateOnePointByDegree32(&turned, &pivot, d * kTenthToRadian);
  // Only the centre's travel is added, as the turn of the box itself is held in m_rec.rotation.
  // With the centre at (1000, 1000), the pivot at (3000, 1000) and a half turn, the centre lands
  // near (5000, 1000) and the position moves 4000 to the right.
  m_rec.position.x += turned.x - moving.x;
  m_rec.position.y += turned.y - moving.y;
}

// ---- centres -----------------------------------------------------------------------------

tagPDPoint CPDShapeGroup::GetOrgAnimCenter() {
  SaveProperties();
  // The centre is computed once and kept. (0, 0) stands for not yet computed, so a centre that
  // really lies at the origin is worked out again on each call.
  if (m_ptOrgAnimCenter.x != 0 || m_ptOrgAnimCenter.y != 0) return m_ptOrgAnimCenter;
  tagPDRect u{};
  bool first = true;
  auto join = [&](tagPDPoint p, tagPDSize s) {
    const tagPDRect r{p.x, p.y, Add32(p.x, s.cx), Add32(p.y, s.cy)};
    // The first box replaces the zero rectangle instead of being joined to it; otherwise the
    // origin would be pulled into the union and shift the centre.
    if (first) {
      u = r;
      first = false;
    } else {
      u = {std::min(u.left, r.left), std::min(u.top, r.top), std::max(u.right, r.right), std::max(u.bottom, r.bottom)};
    }
  };
  for (size_t i = 0; i < m_items.size(); ++i) {
    CPDShape* shape = ShapeAt(i);
    if (shape == nullptr) continue;
    join(shape->GetOrgPosition(), shape->GetOrgSize());
    if (!shape->HasTextBox()) continue;
    if (CPDTextBox* box = shape->GetCPDTextBox(nullptr)) {
      // Text boxes count as well, so text reaching beyond its shape moves the centre that the
      // group turns about.
      join(Ops().GetOrgPosition(*box, nullptr, nullptr), Ops().GetOrgSize(*box, nullptr));
    }
  }
  // The edges are added as doubles, so large coordinates cannot overflow: edges at 1000 and 3000
  // give 2000.
  tagPDPoint c{PDRound<int32_t>(static_cast<float>(static_cast<double>(u.left) + u.right) / 2.0f),
               PDRound<int32_t>(static_cast<float>(static_cast<double>(u.top) + u.bottom) / 2.0f)};
  // The union above is made from unrotated boxes. For a group that was already turned, its centre
  // is carried round the centre of the group's own box by the original rotation.
  if (m_nOrgRotation % 3600 != 0) {
    const tagPDPoint pivot = Centroid(&m_ptOrgPosition, &m_szOrgSize);
    if (pivot.x != c.x || pivot.y != c.y) RotateOnePointByDegree32(&c, &pivot, m_nOrgRotation * kTenthToRadian);
  }
  m_ptOrgAnimCenter = c;
  return c;
}

tagPDPoint CPDShapeGroup::GetCurAnimCenter() {
  // Comes first because it also takes the snapshot that the fields below are read from.
  const tagPDPoint o = GetOrgAnimCenter();
  // The centre follows the group's displacement only; scaling and turning do not move it. An
  // original centre of 2000 with the reference moved from 1000 to 1300 gives 2300.
  return {Add32(o.x, static_cast<int64_t>(m_ptCurRefPosition.x) - m_ptOrgPosition.x),
          Add32(o.y, static_cast<int64_t>(m_ptCurRefPosition.y) - m_ptOrgPosition.y)};
}

// ---- status, opacity, skew, visibility ------------------------------------------------------

unsigned char CPDShapeGroup::GetAnimStatus(tagPDAnimObject* target) {
  // DrawXP chooses the skew, opacity, mask or plain path from these bits. A target that leads
  // nowhere has none set and is drawn plainly.
  switch (RouteOf(target)) {
    case PDAnimRoute::kGroup:
      return m_bAnimStatus;
    case PDAnimRoute::kShape:
      return FirstShape()->GetAnimStatus(target);
    case PDAnimRoute::kTextBox:
      return Ops().GetAnimStatus(*FirstTextBox(), target);
    case PDAnimRoute::kNone:
      break;
  }
  return 0;
}

unsigned char CPDShapeGroup::GetAnimStatus(unsigned char bits, tagPDAnimObject* target) {
  return GetAnimStatus(target) & bits;
}

void CPDShapeGroup::SetAnimStatus(unsigned char bits, unsigned char on, tagPDAnimObject* target) {
  switch (RouteOf(target)) {
    case PDAnimRoute::kGroup:
      m_bAnimStatus = PDApplyAnimStatus(m_bAnimStatus, bits, on != 0);
      break;
    case PDAnimRoute::kShape:
      FirstShape()->SetAnimStatus(bits, on, target);
      break;
    case PDAnimRoute::kTextBox:
      Ops().SetAnimStatus(*FirstTextBox(), bits, on != 0, target);
      break;
    case PDAnimRoute::kNone:
      break;
  }
}

float CPDShapeGroup::GetOpacity(tagPDAnimObject* target) {
  switch (RouteOf(target)) {
    case PDAnimRoute::kGroup:
      return m_fOpacity;
    case PDAnimRoute::kShape:
      return FirstShape()->GetOpacity(target);
    case PDAnimRoute::kTextBox:
      return Ops().GetOpacity(*FirstTextBox(), target);
    case PDAnimRoute::kNone:
      break;
  }
  return 1.0f;
}

void CPDShapeGroup::ResetOpacity(float opacity, tagPDAnimObject* target) {
  switch (RouteOf(target)) {
    case PDAnimRoute::kGroup:
      m_fOpacity = opacity;
      // The status bit follows the value: 0.5 sets it and 1.0 clears it. Writing m_fOpacity
      // without it would leave DrawXP on the wrong path.
      m_bAnimStatus = PDApplyAnimStatus(m_bAnimStatus, PDANIM_STATUS_OPACITY, opacity != 1.0f);
      break;
    case PDAnimRoute::kShape:
      FirstShape()->ResetOpacity(opacity, target);
      break;
    case PDAnimRoute::kTextBox:
      Ops().ResetOpacity(*FirstTextBox(), opacity, target);
      break;
    case PDAnimRoute::kNone:
      break;
  }
}

// On the group route this points at the group's own array, not a copy, so it must not be freed,
// and writing through it would leave the status bit out of date. Null means that no holder was
// found.
int16_t* CPDShapeGroup::GetSkew(tagPDAnimObject* target) {
  switch (RouteOf(target)) {
    case PDAnimRoute::kGroup:
      return m_skew;
    case PDAnimRoute::kShape:
      return FirstShape()->GetSkew(target);
    case PDAnimRoute::kTextBox:
      return Ops().GetSkew(*FirstTextBox(), target);
    case PDAnimRoute::kNone:
      break;
  }
  return nullptr;
}

void CPDShapeGroup::ResetSkew(int16_t x, int16_t y, tagPDAnimObject* target) {
  switch (RouteOf(target)) {
    case PDAnimRoute::kGroup:
      m_skew[0] = x;
      m_skew[1] = y;
      // Either angle is enough to set the bit; it is cleared only when both are 0.
      m_bAnimStatus = PDApplyAnimStatus(m_bAnimStatus, PDANIM_STATUS_SKEW, x != 0 || y != 0);
      break;
    case PDAnimRoute::kShape:
      FirstShape()->ResetSkew(x, y, target);
      break;
    case PDAnimRoute::kTextBox:
      Ops().ResetSkew(*FirstTextBox(), x, y, target);
      break;
    case PDAnimRoute::kNone:
      break;
  }
}

void CPDShapeGroup::SetVisibility(unsigned char visible, tagPDAnimObject* target) {
  // The group's own flag changes only when the target covers shape and text together. A text-only
  // change goes to the text boxes and leaves GetVisibility for the whole group as it was.
  if (PDIsAnimShape(target) && PDIsAnimText(target)) m_bAnimVisibility = visible;
  EveryTarget(
      target, [&](CPDShape& s) { s.SetVisibility(visible, target); },
      [&](CPDTextBox& b) { Ops().SetVisibility(b, visible, target); });
}

unsigned char CPDShapeGroup::GetVisibility(tagPDAnimObject* target) {
  switch (RouteOf(target)) {
    case PDAnimRoute::kGroup:
      // A gate of 0 hides the group whatever the animation has set; m_bAnimVisibility keeps its
      // value and shows again once the gate is nonzero.
      return m_bVisibilityGate != 0 ? m_bAnimVisibility : 0;
    case PDAnimRoute::kShape:
      return FirstShape()->GetVisibility(target);
    case PDAnimRoute::kTextBox:
      return Ops().GetVisibility(*FirstTextBox(), target);
    case PDAnimRoute::kNone:
      break;
  }
  return 1;
}

// ---- mask and transparency colour ----------------------------------------------------------

void CPDShapeGroup::InitializeDrawingMask(void* context, unsigned char invert, tagPDAnimObject* target) {
  switch (RouteOf(target)) {
    case PDAnimRoute::kGroup: {
      // An existing mask is kept with its size and invert setting, so effects in progress do not
      // lose their bits. A different size or setting needs UninitializeDrawingMask first.
      if (m_mask.HasBits()) return;
      tagPDRect r = GetOrgDrawingRectXP();
      // The mask is sized in device pixels of this context from the original drawing rectangle.
      // When drawn, Mask uses it as it is if both sides are within 2 pixels of the current ones,
      // and rescales it otherwise.
      PDRectLPtoDP(context, &r);
      m_mask.Initialize(PDMaskSide(r.left, r.right), PDMaskSide(r.top, r.bottom), invert != 0);
      break;
    }
    case PDAnimRoute::kShape:
      FirstShape()->InitializeDrawingMask(context, invert, target);
      break;
    case PDAnimRoute::kTextBox:
      Ops().InitializeDrawingMask(*FirstTextBox(), context, invert, target);
      break;
    case PDAnimRoute::kNone:
      break;
  }
}

void CPDShapeGroup::UninitializeDrawingMask(tagPDAnimObject* target) {
  switch (RouteOf(target)) {
    case PDAnimRoute::kGroup:
      m_mask.Uninitialize();
      break;
    case PDAnimRoute::kShape:
      FirstShape()->UninitializeDrawingMask(target);
      break;
    case PDAnimRoute::kTextBox:
      Ops().UninitializeDrawingMask(*FirstTextBox(), target);
      break;
    case PDAnimRoute::kNone:
      break;
  }
}

bool CPDShapeGroup::SetDrawingMask(const tagPDDrawingMask& mask, tagPDAnimObject* target) {
  switch (RouteOf(target)) {
    case PDAnimRoute::kGroup:
      return m_mask.Set(mask);
    case PDAnimRoute::kShape:
      return FirstShape()->SetDrawingMask(mask, target);
    case PDAnimRoute::kTextBox:
      return Ops().SetDrawingMask(*FirstTextBox(), mask, target);
    case PDAnimRoute::kNone:
      break;
  }
  return false;
}

tagPDDrawingMask CPDShapeGroup::GetDrawingMask(tagPDAnimObject* target) {
  switch (RouteOf(target)) {
    case PDAnimRoute::kGroup:
      return m_mask.Get();
    case PDAnimRoute::kShape:
      return FirstShape()->GetDrawingMask(target);
    case PDAnimRoute::kTextBox:
      return Ops().GetDrawingMask(*FirstTextBox(), target);
    case PDAnimRoute::kNone:
      break;
  }
  // The empty mask has no bits, and Mask then returns without drawing.
  return {};
}

tagPDColor CPDShapeGroup::GetTransparencyColor(void* context, tagPDAnimObject* target) {
  switch (RouteOf(target)) {
    case PDAnimRoute::kGroup:
      // Black counts as not set: the first request stores the key colour in the group and later
      // requests return the stored one. Skew fills the drawing rectangle with this colour before
      // drawing.
      if (m_transColor.red == 0 && m_transColor.green == 0 && m_transColor.blue == 0) {
        m_transColor = kPDTransparencyKeyColor;
      }
      return m_transColor;
    case PDAnimRoute::kShape:
      return FirstShape()->GetTransparencyColor(context, target);
    case PDAnimRoute::kTextBox:
      return Ops().GetTransparencyColor(*FirstTextBox(), context, target);
    case PDAnimRoute::kNone:
      break;
  }
  return kPDTransparencyKeyColor;
}

void CPDShapeGroup::OnGrayScale(unsigned char restore) {
  EveryTarget(
      nullptr, [&](CPDShape& s) { s.OnGrayScale(restore); }, [&](CPDTextBox& b) { Ops().OnGrayScale(b, restore); });
}

long CPDShapeGroup::GetParagraphCount() {
  // Only the first shape's text box is looked at, so a group of several shapes reports 0 instead
  // of one shape's count.
  if (m_rec.shapeCount >= 2) return 0;
  CPDTextBox* box = FirstTextBox();
  return box != nullptr ? box->GetParagraphCount() : 0;
}

// ---- drawing rectangles ---------------------------------------------------------------------

namespace {

bool IsZeroRect(const tagPDRect& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

tagPDRect Ordered(tagPDRect r) {
  if (r.right < r.left) std::swap(r.left, r.right);
  if (r.bottom < r.top) std::swap(r.top, r.bottom);
  return r;
}

// Widens the rectangle for the horizontal skew alone; skew[1] is not read. The angle goes from
// tenths to degrees, so 450 becomes 45.0. A null array or a whole turn returns the rectangle
// unchanged.
tagPDRect SkewedBy(tagPDRect r, const int16_t* skew) {
  if (skew == nullptr || skew[0] % 3600 == 0) return r;
  return RectSkewX(&r, static_cast<float>(skew[0] / 10.0));
}

}  // namespace

template <class ShapeRect, class TextRect>
tagPDRect CPDShapeGroup::UniteRects(ShapeRect shapeRect, TextRect textRect) {
  tagPDRect u{};
  for (size_t i = 0; i < m_items.size(); ++i) {
    CPDShape* shape = ShapeAt(i);
    if (shape == nullptr) continue;
    const tagPDRect r = shapeRect(*shape);
    // An all-zero union means nothing has been gathered yet, so the shape's rectangle replaces it
    // rather than being united with it.
    u = IsZeroRect(u) ? r : RectOr(&u, &r);
    if (!shape->HasTextBox()) continue;
    if (CPDTextBox* box = shape->GetCPDTextBox(nullptr)) {
      const tagPDRect t = textRect(*box);
      u = RectOr(&u, &t);
    }
  }
  return u;
}

tagPDRect CPDShapeGroup::GetOrgDrawingRectXP() {
  return UniteRects([](CPDShape& s) { return s.GetOrgDrawingRectXP(); },
                    [](CPDTextBox& b) { return Ops().GetOrgDrawingRectXP(b); });
}

tagPDRect CPDShapeGroup::GetCurDrawingRectWithOrgRotation() {
  // Mask turns the sides of this rectangle into unsigned pixel counts, so the edges are put in
  // order first.
  return Ordered(UniteRects([](CPDShape& s) { return s.GetCurDrawingRectWithOrgRotation(); },
                            [](CPDTextBox& b) { return Ops().GetCurDrawingRectWithOrgRotation(b, nullptr); }));
}

tagPDRect CPDShapeGroup::GetCurDrawingRectWithOrgRotation(tagPDAnimObject* target) {
  switch (RouteOf(target)) {
    case PDAnimRoute::kGroup:
      return GetCurDrawingRectWithOrgRotation();
    case PDAnimRoute::kShape:
      return Ordered(FirstShape()->GetCurDrawingRectWithOrgRotation());
    case PDAnimRoute::kTextBox:
      return Ordered(Ops().GetCurDrawingRectWithOrgRotation(*FirstTextBox(), target));
    case PDAnimRoute::kNone:
      break;
  }
  return {};
}

tagPDRect CPDShapeGroup::GetCurDrawingRectXP(unsigned char withSkew) {
  // The shapes and text boxes are asked for rectangles without skew, because the group's skew is
  // applied once to the whole union afterwards. Skew asks for the skewed result, Opacity for the
  // plain one.
  const tagPDRect u = UniteRects([](CPDShape& s) { return s.GetCurDrawingRectXP(0); },
                                 [](CPDTextBox& b) { return Ops().GetCurDrawingRectXP(b, nullptr, 0); });
  return withSkew != 0 ? SkewedBy(u, m_skew) : u;
}

tagPDRect CPDShapeGroup::GetCurDrawingRectXP(tagPDAnimObject* target, unsigned char withSkew) {
  switch (RouteOf(target)) {
    case PDAnimRoute::kGroup:
      return GetCurDrawingRectXP(withSkew);
    case PDAnimRoute::kShape:
      return FirstShape()->GetCurDrawingRectXP(withSkew);
    case PDAnimRoute::kTextBox:
      return Ops().GetCurDrawingRectXP(*FirstTextBox(), target, withSkew);
    case PDAnimRoute::kNone:
      break;
  }
  return {};
}

// ---- colours ----------------------------------------------------------------------------------

void CPDShapeGroup::ResetColor(tagPDColor* colours, uint32_t count, uint16_t which, tagPDAnimObject* target) {
  if (colours == nullptr || count == 0) return;
  if ((which & kColorSingleShapeOnly) != 0 && m_items.size() >= 2) return;
  const bool shapes = PDIsAnimShape(target), text = PDIsAnimText(target);
  uint32_t position = 0;
  // The colours are dealt out in order: a shape, its text box, then the next shape. Of 5 colours,
  // a shape using 2 and its text box using 1 leave the next shape to start at index 3 with 2 left.
  // The walk ends when they run out.
  for (size_t i = 0; i < m_items.size() && position < count; ++i) {
    CPDShape* shape = ShapeAt(i);
    if (shape == nullptr) continue;
    // This ends the walk, so the shapes after such a one get no colours either.
    if ((shape->GetShapeFlag() & CPDShape::kFlagWasPicture) != 0) break;
    uint32_t used = 0;
    if (shapes) {
      shape->ResetColor(colours + position, count - position, used, which, target);
      // The reported use is capped at what was left, so position cannot pass count and the
      // remaining length cannot wrap below zero.
      position += std::min(used, count - position);
    }
    if (text && shape->HasTextBox() && position < count) {
      if (CPDTextBox* box = shape->GetCPDTextBox(nullptr)) {
        used = 0;
        Ops().ResetColor(*box, colours + position, count - position, used, which, target);
        position += std::min(used, count - position);
      }
    }
  }
}

tagPDColor* CPDShapeGroup::GetCurColor(uint32_t& count, uint16_t which, tagPDAnimObject* target) {
  // A refusal leaves the caller's count as it was.
  if ((which & kColorSingleShapeOnly) != 0 && m_items.size() >= 2) return nullptr;
  count = 0;
  std::vector<tagPDColor> all;
  // Each part is copied and then released, since the getters hand over blocks of the engine's
  // allocator.
  auto append = [&](tagPDColor* part, uint32_t n) {
    if (part != nullptr) all.insert(all.end(), part, part + n);
    PDFreeMem(part);
  };
  const bool shapes = PDIsAnimShape(target), text = PDIsAnimText(target);
  for (size_t i = 0; i < m_items.size(); ++i) {
    CPDShape* shape = ShapeAt(i);
    if (shape == nullptr) continue;
    uint32_t n = 0;
    if (shapes) {
      tagPDColor* part = shape->GetCurColor(n, which, target);
      append(part, n);
    }
    if (text && shape->HasTextBox()) {
      if (CPDTextBox* box = shape->GetCPDTextBox(nullptr)) {
        n = 0;
        tagPDColor* part = Ops().GetCurColor(*box, n, which, target);
        append(part, n);
      }
    }
  }
  // Finding no colours gives null with a count of 0. The count is raised only after the copy, so a
  // failed allocation also leaves it at 0. A returned block is the caller's to free with
  // PDFreeMem.
  if (all.empty()) return nullptr;
  auto* out = static_cast<tagPDColor*>(PDAllocMem(all.size() * sizeof(tagPDColor)));
  if (out == nullptr) return nullptr;
  std::copy(all.begin(), all.end(), out);
  count = static_cast<uint32_t>(all.size());
  return out;
}
