// Animatable state of groups and shapes: targets, moves, scales, turns,
// status and the stored records they must leave alone.
#include <gtest/gtest.h>

#include <cstdlib>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_object.h"
#include "documentshare/zpdf/pdcore/pdshape/tests/pd_anim_test_fakes.h"
#include "documentshare/zpdf/pdcore/pdshape/tests/pd_shape_test_util.h"

namespace {

using pdanimtest::RecordingTextBoxOps;
using pdshapetest::ShapeTest;

tagPDAnimObject At(int32_t level, CPDShapeGroup* g = nullptr) {
  tagPDAnimObject t;
  t.group = g;
  t.level = level;
  return t;
}

bool Same(tagPDPoint a, tagPDPoint b) { return a.x == b.x && a.y == b.y; }

// The recorder is a member, so each test starts with the hook installed and an empty log. The
// three pointers stay null in tests that build their own shapes and do not call MakeGroupWithText.
class ShapeAnimTest : public ShapeTest {
 protected:
  // A single-shape group with text: group at (1000, 2000), 1001 x 500;
  // its shape at (1100, 2100), 400 x 200.
  void MakeGroupWithText() {
    // The text box gets two paragraphs, which ParagraphCountOnlyForOneShape counts on.
    shape = AddShape(new CPDShape, CPDShape::kNoID, CPDShape::kNoID, AddTextBox(2));
    shape->SetShapePosition({1100, 2100});
    shape->SetShapeSize({400, 200});
    group = AddGroup({shape});
    group->GetPDShapeGroupStru().position = {1000, 2000};
    // The odd width is deliberate input for the scaling test: half of 1001 is 500.5, which shows
    // how rounding goes.
    group->GetPDShapeGroupStru().size = {1001, 500};
    box = shape->GetCPDTextBox(nullptr);
    ASSERT_NE(box, nullptr);
  }
  tagPDPoint GroupPos() { return group->GetPDShapeGroupStru().position; }
  tagPDSize GroupSize() { return group->GetPDShapeGroupStru().size; }

  RecordingTextBoxOps ops;
  CPDShape* shape = nullptr;
  CPDShapeGroup* group = nullptr;
  CPDTextBox* box = nullptr;
};

TEST_F(ShapeAnimTest, LevelMinusFourReachesNothing) {
  MakeGroupWithText();
  tagPDAnimObject none = At(-4, group);
  group->Offset(300, 300, &none);
  group->Scale(2.0f, 2.0f, &none);
  group->Rotate(900, &none);
  EXPECT_TRUE(Same(GroupPos(), {1000, 2000}));
  EXPECT_EQ(GroupSize().cx, 1001);
  EXPECT_EQ(group->GetPDShapeGroupStru().rotation, 0);
  EXPECT_TRUE(Same(shape->GetShapePosition(), {1100, 2100}));
  EXPECT_EQ(shape->GetShapeSize().cx, 400);
  EXPECT_EQ(shape->GetShapeRotation(), 0);
  EXPECT_TRUE(ops.calls.empty());
  // This reset has nowhere to go, so neither the group nor the shape may pick up a status bit.
  // Queries for the same target answer neutral values instead of failing: origin, opacity 1, no
  // skew, visible.
  group->ResetOpacity(0.5f, &none);
  EXPECT_EQ(group->GetAnimStatus(&none), 0);
  EXPECT_EQ(group->GetAnimStatus(nullptr), 0);
  EXPECT_EQ(shape->GetAnimStatus(nullptr), 0);
  EXPECT_TRUE(Same(group->GetOrgPosition(&none), {0, 0}));
  EXPECT_EQ(group->GetOpacity(&none), 1.0f);
  EXPECT_EQ(group->GetSkew(&none), nullptr);
  EXPECT_EQ(group->GetVisibility(&none), 1);
}

TEST_F(ShapeAnimTest, ShapeTargetMovesGroupAndShapeButNotText) {
  MakeGroupWithText();
  tagPDAnimObject t = At(-2, group);
  // The group's frame travels with its shape by the same amount, 2000 - 50 = 1950 and 2100 - 50 =
  // 2050, while the text box hears nothing.
  group->Offset(100, -50, &t);
  EXPECT_TRUE(Same(GroupPos(), {1100, 1950}));
  EXPECT_TRUE(Same(shape->GetShapePosition(), {1200, 2050}));
  EXPECT_TRUE(ops.calls.empty());
  // The original place is answered even after the move, so it is not (1200, 2050).
  EXPECT_TRUE(Same(group->GetOrgPosition(&t), {1100, 2100}));  // the shape's
}

TEST_F(ShapeAnimTest, TextTargetsMoveOnlyTheTextBox) {
  MakeGroupWithText();
  for (int32_t level : {-3, 0, 1}) {
    SCOPED_TRACE(level);
    ops.calls.clear();
    tagPDAnimObject t = At(level, group);
    group->Offset(100, 100, &t);
    group->Scale(2.0f, 2.0f, &t);
    group->Rotate(900, &t);
    EXPECT_TRUE(Same(GroupPos(), {1000, 2000}));
    EXPECT_EQ(GroupSize().cx, 1001);
    EXPECT_EQ(group->GetPDShapeGroupStru().rotation, 0);
    EXPECT_TRUE(Same(shape->GetShapePosition(), {1100, 2100}));
    EXPECT_EQ(shape->GetShapeRotation(), 0);
    ASSERT_EQ(ops.Ops(), (std::vector<std::string>{"Offset", "Scale", "Rotate"}));
    for (const auto& c : ops.calls) {
      EXPECT_EQ(c.box, box);
      // The level is handed on unchanged, so it is left to the text box side to pick the
      // paragraph.
      EXPECT_EQ(c.level, level);
    }
    ops.opacity = 0.75f;
    // Reading follows the same route as writing: the answer is the text box's 0.75, not an opacity
    // of the group.
    EXPECT_EQ(group->GetOpacity(&t), 0.75f);
  }
}

TEST_F(ShapeAnimTest, WholeTargetsReachEveryShapeAndTextBox) {
  MakeGroupWithText();
  CPDShape* second = AddShape(new CPDShape, CPDShape::kNoID, CPDShape::kNoID, AddTextBox(1));
  second->SetShapePosition({1600, 2100});
  second->SetShapeSize({300, 300});
  group->AddShapeItem(new tagPDShapeItem{0, 0, second});
  tagPDAnimObject whole = At(-1, group);
  group->Offset(10, 20, &whole);
  EXPECT_TRUE(Same(shape->GetShapePosition(), {1110, 2120}));
  EXPECT_TRUE(Same(second->GetShapePosition(), {1610, 2120}));
  // One call for each of the two text boxes; the group must not stop at its first shape.
  EXPECT_EQ(ops.Ops(), (std::vector<std::string>{"Offset", "Offset"}));
  ops.calls.clear();
  // A null target means the whole object, just like level -1, so the group, both shapes and both
  // boxes are reached.
  group->SetVisibility(0, nullptr);
  EXPECT_EQ(shape->GetVisibility(), 0);
  EXPECT_EQ(second->GetVisibility(), 0);
  EXPECT_EQ(group->GetVisibility(nullptr), 0);
  EXPECT_EQ(ops.Ops(), (std::vector<std::string>{"SetVisibility", "SetVisibility"}));
}

TEST_F(ShapeAnimTest, OffsetsStartFromTheOriginalEachTime) {
  MakeGroupWithText();
  // An offset is measured from the saved original and not from the present place, so repeating 100
  // leaves x at 1100 instead of 1200. An animation can therefore pass its total offset at every
  // step without drift.
  group->Offset(100, 0, nullptr);
  const tagPDPoint once = GroupPos(), shapeOnce = shape->GetShapePosition();
  group->Offset(100, 0, nullptr);
  EXPECT_TRUE(Same(GroupPos(), once));
  EXPECT_TRUE(Same(GroupPos(), {1100, 2000}));
  EXPECT_TRUE(Same(shape->GetShapePosition(), shapeOnce));
  EXPECT_TRUE(Same(shape->GetShapePosition(), {1200, 2100}));
  // A shape offset on its own likewise.
  shape->Offset(100, 0, nullptr);
  // The shape was already moved by its group, yet its own offset starts from the original x of
  // 1100 too: 1100 + 100 = 1200 after four calls.
  shape->Offset(100, 0, nullptr);
  EXPECT_TRUE(Same(shape->GetShapePosition(), {1200, 2100}));
}

TEST_F(ShapeAnimTest, ScalingRoundsHalfAwayAndKeepsTheCentre) {
  MakeGroupWithText();
  group->Scale(0.5f, 1.0f, nullptr);
  EXPECT_EQ(GroupSize().cx, 501);  // 500.5
  EXPECT_EQ(GroupSize().cy, 500);
  // The width shrinks by 1001 - 501 = 500, and half of that is taken from the left side, so x
  // becomes 1000 + 250.
  EXPECT_EQ(GroupPos().x, 1250);   // round(250.0)
  EXPECT_EQ(GroupPos().y, 2000);
  // Factors refer to the original size as well, so a factor of 1 brings back 1001 exactly, with
  // nothing left of the earlier rounding.
  group->Scale(1.0f, 1.0f, nullptr);
  EXPECT_TRUE(Same(GroupPos(), {1000, 2000}));
  EXPECT_EQ(GroupSize().cx, 1001);
  EXPECT_TRUE(Same(shape->GetShapePosition(), {1100, 2100}));
  EXPECT_EQ(shape->GetShapeSize().cx, 400);
  EXPECT_EQ(shape->GetShapeSize().cy, 200);
}

TEST_F(ShapeAnimTest, ShapeScaledAboutItsGroupCentre) {
  CPDShape* s = AddShape(new CPDShape, CPDShape::kNoID, CPDShape::kNoID);
  s->SetShapeSize({1000, 500});
  CPDShapeGroup* g = AddGroup({s});
  g->GetPDShapeGroupStru().size = {1000, 500};
  s->Scale(2.0f, 2.0f, nullptr);
  EXPECT_EQ(s->GetShapeSize().cx, 2000);
  EXPECT_EQ(s->GetShapeSize().cy, 1000);
  // The centre (500, 250) stays put, so the corner of the 2000 x 1000 frame lies half a size away
  // from it: 500 - 1000 = -500 and 250 - 500 = -250.
  EXPECT_TRUE(Same(s->GetShapePosition(), {-500, -250}));
  const tagPDSize size = s->GetShapeSize();
  EXPECT_TRUE(Same(Centroid(&s->GetShapePosition(), &size), {500, 250}));
}

TEST_F(ShapeAnimTest, DrawingTransformMapsTheSnapshotOntoTheFrame) {
  CPDShape* s = AddShape(new CPDShape, CPDShape::kNoID, CPDShape::kNoID);
  s->SetShapeSize({1000, 500});
  CPDShapeGroup* g = AddGroup({s});
  g->GetPDShapeGroupStru().size = {1000, 500};
  tagDMatrix m = s->DMatrixGet(nullptr);
  EXPECT_EQ(m.xOffset, 0);
  EXPECT_FLOAT_EQ(m.xScale, 1.0f);
  s->Scale(2.0f, 2.0f, nullptr);  // about the shape's own centre (500, 250)
  s->Offset(100, -30, nullptr);   // the frame moves; the scale stays
  tagPDAnimObject alone = At(-2, g);
  s->Rotate(300, &alone);
  m = s->DMatrixGet(nullptr);
  // The offset is how far the centre has travelled, from (500, 250) to (600, 220); doubling the
  // size adds nothing to it.
  EXPECT_EQ(m.xOffset, 100);
  EXPECT_EQ(m.yOffset, -30);
  EXPECT_FLOAT_EQ(m.xScale, 2.0f);
  EXPECT_FLOAT_EQ(m.yScale, 2.0f);
  EXPECT_EQ(m.xCentre, 600);
  EXPECT_EQ(m.yCentre, 220);
  // Rotation is passed on in tenths of a degree, as it was set: 300 is 30 degrees.
  EXPECT_FLOAT_EQ(m.rotation, 300.0f);
  // A zero original side divides by 1: the group itself stays 0 wide.
  CPDShape* flat = AddShape(new CPDShape, CPDShape::kNoID, CPDShape::kNoID);
  flat->SetShapeSize({0, 500});
  AddGroup({flat})->GetPDShapeGroupStru().size = {100, 500};
  EXPECT_FLOAT_EQ(flat->DMatrixGet(nullptr).xScale, 1.0f);
}

TEST_F(ShapeAnimTest, FullTurnsSetTheRotationWithoutOrbiting) {
  CPDShape* a = AddShape(new CPDShape, CPDShape::kNoID, CPDShape::kNoID);
  a->SetShapeSize({200, 200});
  CPDShape* b = AddShape(new CPDShape, CPDShape::kNoID, CPDShape::kNoID);
  b->SetShapePosition({800, 0});
  b->SetShapeSize({200, 200});
  CPDShapeGroup* g = AddGroup({a, b});
  g->GetPDShapeGroupStru().position = {0, -300};
  g->GetPDShapeGroupStru().size = {1000, 200};
  // Angles are tenths of a degree, so these are one turn either way and two turns. The value is
  // stored as given and not reduced to 0, but positions must come out exactly as they were,
  // without rounding error from the orbit.
  for (int angle : {3600, -3600, 7200}) {
    SCOPED_TRACE(angle);
    g->Rotate(angle, nullptr);
    EXPECT_EQ(g->GetPDShapeGroupStru().rotation, static_cast<int16_t>(angle));
    EXPECT_TRUE(Same(g->GetPDShapeGroupStru().position, {0, -300}));
    EXPECT_EQ(a->GetShapeRotation(), static_cast<int16_t>(angle));
    EXPECT_TRUE(Same(a->GetShapePosition(), {0, 0}));
  }
  // A quarter turn orbits the shapes' centre (500, 100): a's centre moves
  // 400 away along y, and the group's own centre, 200 off the pivot, too.
  g->Rotate(900, nullptr);
  EXPECT_EQ(a->GetShapePosition().x, 400);
  EXPECT_EQ(std::abs(a->GetShapePosition().y), 400);
  EXPECT_EQ(g->GetPDShapeGroupStru().rotation, 900);
  EXPECT_FALSE(Same(g->GetPDShapeGroupStru().position, {0, -300}));
}

TEST_F(ShapeAnimTest, RestoreBeforeAnySaveLeavesTheLiveGeometry) {
  CPDShapeGroup g;
  g.GetPDShapeGroupStru().position = {5, 6};
  g.GetPDShapeGroupStru().size = {7, 8};
  // With no snapshot taken there is nothing to put back; copying an unfilled one over the live
  // record would lose the position (5, 6).
  g.RestoreProperties();
  EXPECT_TRUE(Same(g.GetPDShapeGroupStru().position, {5, 6}));
  EXPECT_FALSE(g.ArePropertiesSaved());
  CPDShape lone;
  lone.SetShapePosition({3, 4});
  lone.RestoreProperties();
  lone.SaveProperties();  // no group: no snapshot
  EXPECT_FALSE(lone.ArePropertiesSaved());
  EXPECT_TRUE(Same(lone.GetShapePosition(), {3, 4}));
}

TEST_F(ShapeAnimTest, RecordsWrittenAfterAnimatingEqualTheStoredOnes) {
  MakeGroupWithText();
  const auto groupBefore = pdobjtest::Write(*group, PDSER_CURRENT);
  const auto shapeBefore = pdobjtest::Write(*shape, PDSER_CURRENT);
  const auto groupEarly = pdobjtest::Write(*group, PDSER_EARLY);
  group->Offset(700, -300, nullptr);
  group->Scale(1.7f, 0.3f, nullptr);
  group->Rotate(450, nullptr);
  // Makes sure the animation really changed the live geometry, since equal records would prove
  // nothing otherwise.
  ASSERT_FALSE(Same(GroupPos(), {1000, 2000}));
  ASSERT_NE(shape->GetShapeRotation(), 0);
  EXPECT_EQ(pdobjtest::Write(*group, PDSER_CURRENT), groupBefore);
  EXPECT_EQ(pdobjtest::Write(*shape, PDSER_CURRENT), shapeBefore);
  EXPECT_EQ(pdobjtest::Write(*group, PDSER_EARLY), groupEarly);
  // The next steps animate from the same snapshot.
  group->Scale(1.0f, 1.0f, nullptr);
  group->Rotate(0, nullptr);
  group->Offset(100, 0, nullptr);
  EXPECT_TRUE(Same(GroupPos(), {1100, 2000}));
}

TEST_F(ShapeAnimTest, StatusFollowsOpacityAndSkewPerTarget) {
  MakeGroupWithText();
  tagPDAnimObject s = At(-2, group);
  group->ResetOpacity(0.5f, &s);
  // A shape target's status is kept on the shape, so the group's own status stays 0 and the bits
  // are found when asking with the same target.
  EXPECT_EQ(shape->GetAnimStatus(nullptr), PDANIM_STATUS_OPACITY);
  EXPECT_EQ(group->GetAnimStatus(nullptr), 0);
  EXPECT_EQ(group->GetAnimStatus(PDANIM_STATUS_OPACITY, &s), PDANIM_STATUS_OPACITY);
  group->ResetSkew(30, 0, &s);
  EXPECT_EQ(group->GetAnimStatus(&s), PDANIM_STATUS_OPACITY | PDANIM_STATUS_SKEW);
  // Neutral values, opacity 1 and skew (0, 0), clear their bits again, so a set bit means the part
  // differs from its plain look.
  group->ResetOpacity(1.0f, &s);
  group->ResetSkew(0, 0, &s);
  EXPECT_EQ(group->GetAnimStatus(&s), 0);
  // One non-zero skew value is enough to set the bit.
  group->ResetSkew(0, -20, nullptr);
  EXPECT_EQ(group->GetAnimStatus(nullptr), PDANIM_STATUS_SKEW);
  EXPECT_EQ(group->GetSkew(nullptr)[1], -20);
  group->SetAnimStatus(PDANIM_STATUS_MASK, 1, nullptr);
  EXPECT_EQ(group->GetAnimStatus(PDANIM_STATUS_MASK, nullptr), PDANIM_STATUS_MASK);
  // Text targets go to the text box.
  tagPDAnimObject text = At(-3, group);
  group->ResetOpacity(0.2f, &text);
  EXPECT_EQ(ops.calls.back().op, "ResetOpacity");
  EXPECT_EQ(ops.opacity, 0.2f);
}

TEST_F(ShapeAnimTest, CentreOfShapesAtTheOriginIsComputedEveryTime) {
  CPDShape* a = AddShape(new CPDShape, CPDShape::kNoID, CPDShape::kNoID);
  // With no size the centre is the position itself, so the expected centres can be read straight
  // off the positions.
  a->SetShapeSize({0, 0});
  CPDShapeGroup* g = AddGroup({a});
  EXPECT_TRUE(Same(g->GetOrgAnimCenter(), {0, 0}));
  // Not cached: a later look sees what the shapes say then.
  a->SetShapeOrgPosition({100, 40});
  EXPECT_TRUE(Same(g->GetOrgAnimCenter(), {100, 40}));
}

TEST_F(ShapeAnimTest, CentreJoinsTheTextBoxes) {
  MakeGroupWithText();
  ops.orgPosition = {3000, 2100};
  ops.orgSize = {1000, 1000};
  // (1100, 2100, 1500, 2300) and (3000, 2100, 4000, 3100).
  EXPECT_TRUE(Same(group->GetOrgAnimCenter(), {2550, 2600}));
}

TEST_F(ShapeAnimTest, TransparencyColourIsTheKeyOnFirstUse) {
  MakeGroupWithText();
  const tagPDColor c = group->GetTransparencyColor(nullptr, nullptr);
  EXPECT_TRUE(PDIsTransparencyKey(c));
  tagPDAnimObject s = At(-2, group);
  EXPECT_TRUE(PDIsTransparencyKey(group->GetTransparencyColor(nullptr, &s)));
  tagPDAnimObject none = At(-4, group);
  // Even a target that reaches no part answers the key, so the caller gets a usable colour for
  // each of these levels.
  EXPECT_TRUE(PDIsTransparencyKey(group->GetTransparencyColor(nullptr, &none)));
}

TEST_F(ShapeAnimTest, ParagraphCountOnlyForOneShape) {
  MakeGroupWithText();
  group->SetShapeNum(1);
  EXPECT_EQ(group->GetParagraphCount(), 2);
  // The answer follows the stored shape number: the group was built with one shape, but a count of
  // 2 is enough to make it 0.
  group->SetShapeNum(2);
  EXPECT_EQ(group->GetParagraphCount(), 0);
}

TEST_F(ShapeAnimTest, ResetsTakeTheOriginalAsTheirBase) {
  MakeGroupWithText();
  group->ResetPosition({1500, 2500}, nullptr);
  EXPECT_TRUE(Same(GroupPos(), {1500, 2500}));
  // The new size acts as a scale of the original: 2002 / 1001 = 2 across and 250 / 500 = 0.5 down.
  group->ResetSize({2002, 250}, nullptr);
  EXPECT_EQ(GroupSize().cx, 2002);
  EXPECT_EQ(GroupSize().cy, 250);
  group->ResetRotation(-900, nullptr);
  EXPECT_EQ(group->GetCurRefRotation(nullptr), -900);
  // A zero original side divides by 1: the group itself stays 0 wide.
  CPDShapeGroup flat;
  flat.GetPDShapeGroupStru().size = {0, 100};
  // Across, the factor is 500 / 1, and 500 times a width of 0 is still 0; down, it is 300 / 100 =
  // 3, which gives 300.
  flat.ResetSize({500, 300}, nullptr);
  EXPECT_EQ(flat.GetPDShapeGroupStru().size.cx, 0);
  EXPECT_EQ(flat.GetPDShapeGroupStru().size.cy, 300);
}

}  // namespace
