// The motion kind: by, from-to and path moves, undo, the path's polyline,
// and its record in both forms.
#include "documentshare/zpdf/pdcore/pdanim/pd_motion_effect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "documentshare/image/gem_bezier.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_sequence.h"
#include "documentshare/zpdf/pdcore/pdanim/tests/pd_behavior_test_util.h"

// This has to stand outside the unnamed namespace: EXPECT_EQ and the comparison of two vectors
// look the operator up by argument type, and so find it only in the namespace of tagPDPoint16.
inline bool operator==(const tagPDPoint16& a, const tagPDPoint16& b) { return a.x == b.x && a.y == b.y; }

namespace {

using namespace pdbehaviortest;

// Path arrays, PDAllocMem'd as the effect takes them.
void GivePath(CPDMotionEffect& m, const std::vector<tagPDPoint16>& points, const std::vector<uint8_t>& types,
              uint16_t count) {
  // Both blocks are handed over with SetPathData and not freed here. The sizes given with them are
  // in bytes: four for a point (two 16-bit coordinates) and one for a type.
  auto* p = static_cast<tagPDPoint16*>(PDAllocMem(points.size() * sizeof(tagPDPoint16)));
  std::copy(points.begin(), points.end(), p);
  auto* t = static_cast<uint8_t*>(PDAllocMem(types.size()));
  std::copy(types.begin(), types.end(), t);
  m.SetPathData(p, static_cast<uint32_t>(points.size() * 4), t, static_cast<uint32_t>(types.size()));
  // The record's count is set apart from the array sizes, so a test can make the two disagree,
  // such as a count of 10 over two points.
  m.GetPDMotionEffectStru().pointCount = count;
}

// Copies the fitted points, so the effect's own array stays untouched and whole polylines can be
// compared at once. An effect not fitted yet gives an empty vector.
std::vector<tagPDPoint16> Polyline(const CPDMotionEffect& m) {
  return std::vector<tagPDPoint16>(m.GetPolylinePoints(), m.GetPolylinePoints() + m.GetPolylineCount());
}

class MotionTest : public BehaviorTest {
 protected:
  // The base must be set up before Group() is called. The tests then find the group at (100, 200),
  // the start that most expected positions below are counted from.
  void SetUp() override {
    BehaviorTest::SetUp();
    g = Group();
    target = tagPDAnimObject{g, PDANIM_LEVEL_WHOLE, PDANIM_UNSET, PDANIM_UNSET, PDANIM_UNSET};
  }
  tagPDPoint Position() { return g->GetCurRefPosition(nullptr); }

  CPDShapeGroup* g = nullptr;
  tagPDAnimObject target{};
  // The offsets of a motion record are ten-thousandths of this rectangle: 5000 across is 5000 /
  // 10000 * 2000 = 1000, and -2000 down is -2000 / 10000 * 1000 = -200.
  tagPDRect reference{0, 0, 2000, 1000};
};

TEST_F(MotionTest, UndoRestoresTheBackedUpPositionAndTheNextStepBacksUpAgain) {
  CPDMotionEffect m;
  tagPDMotionEffect r;
  r.byX = 5000;  // half the reference width: 1000
  r.byY = -2000;  // a fifth of its height, upwards: -200
  m.SetPDMotionEffectStru(r);
  // Full progress adds the whole offset to the start: x is 100 + 1000 and y is 200 - 200.
  EXPECT_EQ(m.Animate(1.0f, &reference, timeLine.get(), &target), 1);
  EXPECT_EQ(Position().x, 1100);
  EXPECT_EQ(Position().y, 0);
  // A negative progress is the undo: it puts the saved position back and drops the backup, which
  // is why the next step has to save a new one.
  EXPECT_EQ(m.Animate(-1.0f, &reference, timeLine.get(), &target), 1);
  EXPECT_EQ(Position().x, 100);
  EXPECT_EQ(Position().y, 200);
  EXPECT_FALSE(m.IsBackedUp());
  // Moved elsewhere meanwhile: the next step starts from there.
  g->ResetPosition({300, 200}, nullptr);
  // Half of the 1000 is added to the new start of 300, giving 800. Starting from the old backup
  // would give 600.
  m.Animate(0.5f, &reference, timeLine.get(), &target);
  EXPECT_TRUE(m.IsBackedUp());
  EXPECT_EQ(Position().x, 800);
  m.Animate(-1.0f, &reference, timeLine.get(), &target);
  EXPECT_EQ(Position().x, 300);
  // Each of the four Animate calls, the two undos included, adds one dirty rectangle.
  EXPECT_EQ(timeLine->GetDirtyRects().size(), 4u);
}

TEST_F(MotionTest, TheEffectStartsStepsEndsAndUndoesItsMotionBehaviour) {
  // An effect of one second with one motion behaviour, no scripted one.
  auto* e = new CPDEffect(timeLine->GetMainSequence());
  e->SetPDDocument(&doc);
  timeLine->GetMainSequence()->AddEffect(e);
  tagPDEffect& r = e->GetPDEffectStru();
  r.targetID = static_cast<uint32_t>(g->GetObjectID());
  r.timing.duration = 1000;
  r.timing.speed = 1000;
  auto* b = new CPDAnimationBehavior(e);
  b->SetPDDocument(&doc);
  tagPDAnimationBehavior& br = b->GetPDAnimationBehaviorStru();
  br.timing.duration = 1000;
  br.timing.speed = 1000;
  br.kind = PDBEHAVIOR_MOTION;
  auto* m = new CPDMotionEffect(b);
  m->GetPDMotionEffectStru().byX = 5000;   // 1000 of the reference width
  m->GetPDMotionEffectStru().byY = -2000;  // -200 of its height
  b->SetBehaviorEffect(m);
  e->AddBehavior(b);
  r.behaviorCount = 1;

  // The two timers share the work: OnMonitorTimer starts the behaviour and ends it when its time
  // is up, while OnAnimateTimer draws the steps between.
  e->SetTriggerTick(0);
  e->OnMonitorTimer(nullptr, 0, &reference, timeLine.get());
  ASSERT_TRUE(b->IsInAnimating());
  // Tick 500 of 1000 is progress 0.5, so half the move is done: 100 + 500 and 200 - 100.
  e->OnAnimateTimer(nullptr, 500, &reference, timeLine.get());
  EXPECT_EQ(Position().x, 600);
  EXPECT_EQ(Position().y, 100);
  // Its end flushes it to the full move and takes it off the active list.
  e->OnMonitorTimer(nullptr, 1000, &reference, timeLine.get());
  EXPECT_TRUE(b->IsAnimated());
  EXPECT_EQ(Position().x, 1100);
  EXPECT_EQ(Position().y, 0);
  // The count is taken after the end so that the later animate tick can be shown to redraw
  // nothing.
  const size_t dirty = timeLine->GetDirtyRects().size();
  e->OnAnimateTimer(nullptr, 1100, &reference, timeLine.get());
  EXPECT_EQ(timeLine->GetDirtyRects().size(), dirty);
  EXPECT_EQ(Position().x, 1100);
  // Undone, the object is back where it was.
  e->Revert(nullptr, &reference, timeLine.get(), 0);
  EXPECT_EQ(Position().x, 100);
  EXPECT_EQ(Position().y, 200);
  EXPECT_FALSE(b->IsAnimated());
}

TEST_F(MotionTest, ByZeroKeepsTheObjectWhereItWas) {
  g->ResetPosition({700, 900}, nullptr);
  // The default record has zero offsets and no path. The object stays at the place where the
  // effect found it, not at its original (100, 200).
  CPDMotionEffect m;
  for (float p : {0.0f, 0.5f, 1.0f}) {
    m.Animate(p, &reference, timeLine.get(), &target);
    EXPECT_EQ(Position().x, 700);
    EXPECT_EQ(Position().y, 900);
  }
}

TEST_F(MotionTest, FromToStartsFromTheOriginalPosition) {
  g->ResetPosition({700, 900}, nullptr);  // an earlier effect moved it
  CPDMotionEffect m;
  tagPDMotionEffect r;
  // fromY keeps its default 0, so the vertical move begins at the original 200.
  r.fromX = 1000;  // + 200
  r.toX = 6000;    // + 1200
  r.toY = 10000;   // + 1000
  m.SetPDMotionEffectStru(r);
  m.Animate(0.0f, &reference, timeLine.get(), &target);
  EXPECT_EQ(Position().x, 300);
  EXPECT_EQ(Position().y, 200);
  // Halfway between offsets 200 and 1200 is 700, which with the original 100 gives 800. Vertically
  // it is 0 to 1000, so 200 + 500.
  m.Animate(0.5f, &reference, timeLine.get(), &target);
  EXPECT_EQ(Position().x, 800);
  EXPECT_EQ(Position().y, 700);
}

TEST_F(MotionTest, AStartPointAndThreeBezierPointsGiveTheFlattenedCurve) {
  const std::vector<tagPDPoint16> points{{0, 0}, {0, 80}, {80, 80}, {80, 0}};
  CPDMotionEffect m;
  // Type 0 is a plain vertex, type 1 opens a curve and the two points of type 2 complete it. The
  // curve begins at the vertex before it.
  GivePath(m, points, {0, 1, 2, 2}, 4);
  ASSERT_TRUE(m.FitPathToPolyline());
  const tagGemIntPoint chain[4] = {{0, 0}, {0, 80}, {80, 80}, {80, 0}};
  int count = 0;
  tagGemIntPoint* flat = BezierToPolyline(chain, 4, &count, 8);
  ASSERT_NE(flat, nullptr);
  // More points than the four given shows that the curve was really flattened, and that its
  // control points did not just pass through as vertices.
  ASSERT_GT(count, 4);
  std::vector<tagPDPoint16> want{{0, 0}};
  // The loop begins at 1 because want already holds the start point.
  for (int i = 1; i < count; ++i) want.push_back({static_cast<int16_t>(flat[i].x), static_cast<int16_t>(flat[i].y)});
  std::free(flat);
  EXPECT_EQ(Polyline(m), want);
  // The curve itself is 160 long: its speed at t is 240 * (1 - 2t(1 - t)), which averages 160 over
  // 0 to 1.
  EXPECT_GT(m.GetTotalLength(), 160.0f);
  // The object follows the path: its start at 0, its end at 1.
  m.Animate(0.0f, &reference, timeLine.get(), &target);
  // Path points are absolute positions and are not added to the object's own: x is 0 here, not
  // 100.
  EXPECT_EQ(Position().x, 0);
  m.Animate(1.0f, &reference, timeLine.get(), &target);
  EXPECT_EQ(Position().x, want.back().x);
  EXPECT_EQ(Position().y, want.back().y);
}

TEST_F(MotionTest, PathPointsOfUnknownTypesAreIgnored) {
  CPDMotionEffect m;
  // Types 3 and 200 are dropped with their points. The type 2 point belongs to no curve and counts
  // as a vertex, which leaves (10, 10) and (30, 10), 20 apart.
  GivePath(m, {{10, 10}, {500, 500}, {30, 10}, {40, 40}}, {0, 3, 2, 200}, 4);
  ASSERT_TRUE(m.FitPathToPolyline());
  EXPECT_EQ(Polyline(m), (std::vector<tagPDPoint16>{{10, 10}, {30, 10}}));
  EXPECT_FLOAT_EQ(m.GetTotalLength(), 20.0f);
}

TEST_F(MotionTest, ALoneVertexHoldsTheObjectForEveryProgress) {
  CPDMotionEffect m;
  // A single point makes a path of length zero, so progress has no distance to be spread over and
  // the position must come from the point itself.
  GivePath(m, {{250, 350}}, {0}, 1);
  for (float p : {0.0f, 0.3f, 1.0f}) {
    m.Animate(p, &reference, timeLine.get(), &target);
    EXPECT_EQ(Position().x, 250);
    EXPECT_EQ(Position().y, 350);
  }
}

TEST_F(MotionTest, ThePathIsFittedOnceAndKept) {
  CPDMotionEffect m;
  GivePath(m, {{0, 0}, {100, 0}}, {0, 0}, 2);
  m.Animate(0.5f, &reference, timeLine.get(), &target);
  EXPECT_EQ(Position().x, 50);
  // A new path (as a record read again brings) leaves the fitted one.
  GivePath(m, {{0, 0}, {0, 400}}, {0, 0}, 2);
  // The end of the first path is reached, (100, 0), not that of the second, (0, 400): replacing
  // the path data does not discard a polyline already fitted.
  m.Animate(1.0f, &reference, timeLine.get(), &target);
  EXPECT_EQ(Position().x, 100);
  EXPECT_EQ(Position().y, 0);
}

TEST_F(MotionTest, CurvesWithoutTheirPointsStandAsVertices) {
  struct Case {
    const char* name;
    std::vector<uint8_t> types;
    size_t want;
  };
  // A curve needs one point before it and two after it. Where either is lacking, its point is kept
  // as a vertex, so all three points remain in each case.
  const Case cases[] = {
      {"curve first", {1, 0, 0}, 3},     // no point before it
      {"curve at the end", {0, 0, 1}, 3},  // no two points after it
      {"one after", {0, 1, 0}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPDMotionEffect m;
    GivePath(m, {{0, 0}, {10, 0}, {20, 0}}, c.types, 3);
    ASSERT_TRUE(m.FitPathToPolyline());
    EXPECT_EQ(m.GetPolylineCount(), c.want);
  }
}

TEST_F(MotionTest, TheWalkStaysWithinTheArrays) {
  // A count beyond the arrays: only what is there is walked.
  CPDMotionEffect shortArrays;
  GivePath(shortArrays, {{0, 0}, {5, 0}}, {0, 0}, 10);
  ASSERT_TRUE(shortArrays.FitPathToPolyline());
  EXPECT_EQ(shortArrays.GetPolylineCount(), 2u);
  // 65,535 curve points: a 16-bit index would wrap and walk on for ever.
  std::vector<tagPDPoint16> points(65535);
  for (size_t i = 0; i < points.size(); ++i) points[i] = {static_cast<int16_t>(i % 4), static_cast<int16_t>(i % 3)};
  CPDMotionEffect many;
  GivePath(many, points, std::vector<uint8_t>(points.size(), 1), 65535);
  ASSERT_TRUE(many.FitPathToPolyline());
  // A curve uses up three points, so 65,535 points hold about 21,845 curves. More than 21,000
  // polyline points show that the walk came near the end.
  EXPECT_GT(many.GetPolylineCount(), 21000u);
}

TEST_F(MotionTest, AFailedGrowthStopsTheFitting) {
  std::vector<tagPDPoint16> points(100);
  for (size_t i = 0; i < points.size(); ++i) points[i] = {static_cast<int16_t>(i), 0};
  CPDMotionEffect m;
  GivePath(m, points, std::vector<uint8_t>(points.size(), 0), 100);
  // Resetting after GivePath keeps its two allocations out of the count, so the third one counted
  // is the first made to grow the arrays.
  PDAllocMemResetStats();
  PDAllocMemFailFrom(3);  // the first block of points and lengths, then no more
  const bool fitted = m.FitPathToPolyline();
  // Failing is switched off before the checks, since the vector copies and later tests should not
  // depend on it.
  PDAllocMemFailFrom(0);
  PDAllocMemResetStats();
  EXPECT_FALSE(fitted);
  // The first block holds 64 points. Those already fitted, (0, 0) to (63, 0), are kept although
  // the call reports failure.
  EXPECT_EQ(m.GetPolylineCount(), 64u);
  EXPECT_EQ(Polyline(m).back(), (tagPDPoint16{63, 0}));
}

// ---- records ----------------------------------------------------------------------

Bytes MotionBody() {
  // Six 32-bit fields, 24 bytes. Every value differs in size and the signs alternate, so swapped
  // fields would show up.
  return Fixture()
      .i32(-100)   // byX
      .i32(200)    // byY
      .i32(-300)   // fromX
      .i32(400)    // fromY
      .i32(-500)   // toX
      .i32(600)    // toY
      .bytes;
}
Bytes PathBody() {
  // Twelve bytes: the count, two points of four bytes and two types. 0xFFF6 read as signed 16 bits
  // is 65526 - 65536 = -10, and 0x8000 is the lowest value, -32768.
  return Fixture()
      .u16(2)            // points
      .u16(0xFFF6).u16(20)  // (-10, 20)
      .u16(30).u16(0x8000)  // (30, -32768)
      .u8(0).u8(2)       // types
      .bytes;
}

void ExpectMotion(CPDMotionEffect& m) {
  const tagPDMotionEffect& r = m.GetPDMotionEffectStru();
  EXPECT_EQ(r.byX, -100);
  EXPECT_EQ(r.byY, 200);
  EXPECT_EQ(r.fromX, -300);
  EXPECT_EQ(r.fromY, 400);
  EXPECT_EQ(r.toX, -500);
  EXPECT_EQ(r.toY, 600);
  EXPECT_EQ(r.pointCount, 2);
  // The sizes are asserted before the arrays are indexed. A failed ASSERT leaves this helper only,
  // not the test that called it.
  ASSERT_EQ(m.GetPathPointDataSize(), 8u);
  ASSERT_EQ(m.GetPathSegmentTypeDataSize(), 2u);
  EXPECT_EQ(m.GetPathPointData()[0], (tagPDPoint16{-10, 20}));
  EXPECT_EQ(m.GetPathPointData()[1], (tagPDPoint16{30, -32768}));
  EXPECT_EQ(m.GetPathSegmentTypeData()[1], 2);
}

TEST_F(MotionTest, EarlyFormIsTheFieldsThenThePath) {
  const Bytes bytes = Fixture().append(MotionBody()).append(PathBody()).bytes;
  CPDMotionEffect m;
  m.SetPDDocument(&doc);
  Reader in(bytes);
  ASSERT_TRUE(m.Do_Read_Early(in.ar()));
  ExpectMotion(m);
  CPDMemArchive out;
  ASSERT_TRUE(m.Do_Write_Early(out));
  EXPECT_EQ(Contents(out), bytes);
  // Cut short inside the path: refused, the effect as it was.
  CPDMotionEffect cut;
  // Only the last type byte is missing. By then the six offsets have been readable, yet none of
  // them may have reached the effect.
  Reader shortIn(Bytes(bytes.begin(), bytes.end() - 1));
  EXPECT_FALSE(cut.Do_Read_Early(shortIn.ar()));
  EXPECT_EQ(cut.GetPDMotionEffectStru().byX, 0);
  EXPECT_EQ(cut.GetPathPointData(), nullptr);
}

TEST_F(MotionTest, CurrentFormNestsThePathRecord) {
  const Bytes path = PathBody();
  // The outer header takes 11 bytes and counts itself in its size: 11 + 24 for the offsets + 8 for
  // the path's header + 12 for the path = 55.
  const Bytes bytes = Fixture()
                          .u8(11).u8(0x0F).u8(132).u32(11 + 24 + 8 + 12).u32(0xFFFFFFFF)
                          .append(MotionBody())
                          .u8(8).u8(0x03).u8(0).u32(8 + 12).u8(0)  // the path: type 0, id 0
                          .append(path)
                          .bytes;
  CPDMotionEffect m;
  m.SetPDDocument(&doc);
  Reader in(bytes);
  ASSERT_TRUE(m.SerializeFromArchive(in.ar(), PDSER_CURRENT, nullptr));
  ExpectMotion(m);
  CPDMemArchive out;
  ASSERT_TRUE(m.SerializeToArchive(out, PDSER_CURRENT));
  EXPECT_EQ(Contents(out), bytes);
}

TEST_F(MotionTest, SerializeSizeAndClone) {
  CPDMotionEffect m;
  m.SetPDDocument(&doc);
  GivePath(m, std::vector<tagPDPoint16>(10, tagPDPoint16{1, 2}), std::vector<uint8_t>(10, 0), 10);
  EXPECT_EQ(m.GetSerializeSize(), 88u);
  // The original is fitted before cloning, so the clone's polyline count of 0 shows that the
  // fitted points are not carried over. The path arrays are, in blocks of their own.
  ASSERT_TRUE(m.FitPathToPolyline());
  std::unique_ptr<CPDMotionEffect> clone(m.Clone());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetPDMotionEffectStru().pointCount, 10);
  EXPECT_NE(clone->GetPathPointData(), m.GetPathPointData());
  EXPECT_EQ(clone->GetPathPointData()[9], (tagPDPoint16{1, 2}));
  EXPECT_EQ(clone->GetPolylineCount(), 0u);
  EXPECT_EQ(clone->GetPDDocument(), &doc);
}

TEST_F(MotionTest, AWriteWithoutPathArraysStaysAligned) {
  CPDMotionEffect m;
  m.GetPDMotionEffectStru().pointCount = 2;
  CPDMemArchive out;
  ASSERT_TRUE(m.Do_Write_Early(out));
  // With a count of 2 and no arrays, zeros are written in their place: 2 * 4 bytes of points and 2
  // of types make the 10. A reader that goes by the count stays in step.
  EXPECT_EQ(Contents(out), Fixture().append(Bytes(24, 0)).u16(2).append(Bytes(10, 0)).bytes);
}

}  // namespace
