// Property and set effects: the property table on a group, backup and
// revert, key points, formulas, the set effect's own value rules, and the
// records of both in both forms.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_behavior.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_property.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_property_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_scripted_effect.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_sequence.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_set_effect.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_string_object.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_timeline.h"
#include "documentshare/zpdf/pdcore/pdpage/tests/pd_page_test_util.h"
#include "documentshare/zpdf/pdcore/pdshape/tests/pd_shape_test_util.h"

namespace {

using pdpagetest::Bytes;
using pdpagetest::Contents;
using pdpagetest::Fixture;
using pdpagetest::Reader;

// A shape that keeps what property effects write to it.
class PropShape : public CPDShape {
 public:
  void ResetTransparency(uint8_t value, uint8_t, tagPDAnimObject*) override { transparency = value; }
  uint8_t GetCurTransparency(uint8_t, tagPDAnimObject*) override { return transparency; }
  // The mask keeps the index within the four entries for any part number.
  void FaceOffAttribute(uint8_t part, uint8_t on, tagPDAnimObject*) override { faces[part & 3] = on; }
  uint8_t GetFace(uint8_t part, tagPDAnimObject*) override { return faces[part & 3]; }
  // Each bit of fields releases one member, so writing the colour alone (0x02) leaves the type,
  // offsets and transparency as they were.
  void ResetShadowFormat(tagPDShadowFormat& f, uint8_t fields) override {
    if (fields & 0x01) shadow.shadowType = f.shadowType;
    if (fields & 0x02) shadow.color = f.color;
    if (fields & 0x04) shadow.offsetX = f.offsetX;
    if (fields & 0x08) shadow.offsetY = f.offsetY;
    if (fields & 0x10) shadow.transparency = f.transparency;
  }
  tagPDShadowFormat GetCurShadowFormat() override { return shadow; }
  // Every call is appended, not just the last value kept, so tests that repeat writes clear the
  // list first and can check how many calls came through.
  void ResetPictureAtrr(uint32_t value, uint8_t fields) override { picture.push_back({value, fields}); }
  // Hands out a new PDAllocMem block on each call, which the caller then owns, and reports one
  // colour through count.
  tagPDColor* GetCurColor(uint32_t& count, uint16_t, tagPDAnimObject*) override {
    count = 1;
    auto* out = static_cast<tagPDColor*>(PDAllocMem(sizeof(tagPDColor)));
    *out = colour;
    return out;
  }
  // Reports all the colours as used but keeps only the first. The selector is kept too, so a test
  // can see which colour of the shape was addressed.
  void ResetColor(tagPDColor* c, uint32_t count, uint32_t& used, uint16_t which, tagPDAnimObject*) override {
    used = count;
    colour = c[0];
    selector = which;
  }

  uint8_t transparency = 0;
  uint8_t faces[4] = {0, 0, 0, 0};
  tagPDShadowFormat shadow{};
  std::vector<std::pair<uint32_t, uint8_t>> picture;
  tagPDColor colour{};
  uint16_t selector = 0;
};

// The text side: font state of the one text box.
class PropTextOps : public CPDTextBoxAnimOps {
 public:
  // The object installs itself as the text box operations for as long as it lives. The destructor
  // takes the hook out again, since it would otherwise point to a destroyed object.
  PropTextOps() { PDSetTextBoxAnimOps(this); }
  ~PropTextOps() override { PDSetTextBoxAnimOps(nullptr); }
  void ResetFontWeight(CPDTextBox&, const uint16_t* w, uint32_t count, tagPDAnimObject*) override {
    // A single weight is spread over all existing runs, while a longer list replaces them. With no
    // runs yet, a single weight changes nothing.
    if (count == 1) {
      for (uint16_t& x : weights) x = w[0];
    } else {
      weights.assign(w, w + count);
    }
  }
  uint16_t* GetFontWeight(CPDTextBox&, uint32_t& count, tagPDAnimObject*) override {
    count = static_cast<uint32_t>(weights.size());
    // The extra element keeps the request above zero bytes when there are no weights. The reported
    // count does not include it.
    auto* out = static_cast<uint16_t*>(PDAllocMem(sizeof(uint16_t) * (weights.size() + 1)));
    std::copy(weights.begin(), weights.end(), out);
    return out;
  }
  void ResetFontStyle(CPDTextBox&, uint8_t s, uint8_t mask, tagPDAnimObject*) override {
    // Only the bits in mask change: style 0x08 with s 0x01 and mask 0x01 becomes 0x09.
    style = static_cast<uint8_t>((style & ~mask) | (s & mask));
  }
  uint8_t GetFontStyle(CPDTextBox&, uint8_t mask, tagPDAnimObject*) override { return style & mask; }
  void ResetFontName(CPDTextBox&, const uint32_t* ids, uint32_t, uint8_t selector, tagPDAnimObject*) override {
    // Only the first identifier is kept, so ids must hold at least one.
    names.push_back({ids[0], selector});
  }
  void ResetFontSize(CPDTextBox&, float sx, float sy, tagPDAnimObject*) override { sizes.push_back({sx, sy}); }

  std::vector<uint16_t> weights;
  uint8_t style = 0;
  std::vector<std::pair<uint32_t, uint8_t>> names;
  std::vector<std::pair<float, float>> sizes;
};

tagPDVariant Float(float f) {
  tagPDVariant v;
  v.type = PDVT_FLOAT;
  v.fValue = f;
  return v;
}

// Stores the raw 32-bit word under whatever type is given, without converting it. This lets a test
// put an identifier under PDVT_FLOAT.
tagPDVariant Word(uint8_t type, uint32_t w) {
  tagPDVariant v;
  v.type = type;
  v.dwValue = w;
  return v;
}

tagPDVariant Rgb(uint8_t r, uint8_t g, uint8_t b) {
  tagPDVariant v;
  v.type = PDVT_COLOR;
  // A colour variant keeps its components in bytes 0 to 2, in the order red, green, blue, as the
  // records further down do.
  v.bytes[0] = r;
  v.bytes[1] = g;
  v.bytes[2] = b;
  return v;
}

// Gives each test a group with one recording shape and its text box, plus helpers that build
// effects around a shared behaviour. The positions, rotations and recorded calls are then checked
// directly, with no timeline needed in most tests.
class PropertyTest : public pdshapetest::ShapeTest {
 protected:
  void SetUp() override {
    ShapeTest::SetUp();
    PDRegisterAnimationBehaviors();
    behavior.SetPDDocument(&doc);  // no effect: strings come from the current page
    shape = static_cast<PropShape*>(
        AddShape(new PropShape, CPDShape::kNoID, CPDShape::kNoID, AddTextBox(1, new CPDTextBox)));
    // The type matters for picture attributes: they reach a shape of type 1 but stop at one of
    // type 0, as GroupTargetsDecideWhatIsReached shows.
    shape->SetShapeType(1);
    group = new CPDShapeGroup;
    Add(group, PDOBJSET_SHAPE_GROUP);
    // Position and size are written straight into the record, so (100, 200) also serves as the
    // original position that formulas and undo checks refer to.
    group->GetPDShapeGroupStru().position = {100, 200};
    group->GetPDShapeGroupStru().size = {1000, 500};
    group->AddShapeItem(new tagPDShapeItem{100, 200, shape});
    group->SetShapeNum(1);
    whole = tagPDAnimObject{group, PDANIM_LEVEL_WHOLE, PDANIM_UNSET, PDANIM_UNSET, PDANIM_UNSET};
  }

  // Adds a string object to the document and returns its identifier. The length in the record has
  // to match the data and counts no terminator.
  uint32_t String(const std::string& text) {
    auto* s = new CPDStringObject;
    tagPDStringObject r;
    r.dwLength = static_cast<uint32_t>(text.size());
    s->SetPDStringObjectStru(r);
    s->SetPDStringObjectExtraData(reinterpret_cast<const unsigned char*>(text.data()), 0, text.size());
    return Add(s);
  }
  // The variant carries the identifier of the string, not its text, so the string has to be in the
  // document before the effect looks it up.
  tagPDVariant Formula(const std::string& text) { return Word(PDVT_FORMULA, String(text)); }

  std::unique_ptr<CPDPropertyEffect> Property(uint16_t code, tagPDVariant from, tagPDVariant to) {
    auto e = std::make_unique<CPDPropertyEffect>(&behavior);
    e->SetPDDocument(&doc);
    tagPDPropertyEffect r;
    r.propertyCode = code;
    r.fromValue = from;
    r.toValue = to;
    e->SetPDPropertyEffectStru(r);
    return e;
  }
  // Points as (time, value) with the record's count set to match.
  void Points(CPDPropertyEffect& e, const std::vector<std::pair<uint16_t, tagPDVariant>>& points,
              uint32_t formula = 0) {
    for (const auto& [time, value] : points) {
      // Each point is created for the effect it is added to and is not deleted here.
      auto* p = new CPDAnimationPoint(&e);
      p->SetPDDocument(&doc);
      p->SetPDAnimationPointStru(tagPDAnimationPoint{time, value, formula});
      e.AddAnimationPoint(p);
    }
    // The stored count has only 16 bits and is separate from the number of points held.
    // KeyPointWalkCoversThePointsHeld overwrites it to make the two differ.
    e.GetPDPropertyEffectStru().pointCount = static_cast<uint16_t>(points.size());
  }
  std::unique_ptr<CPDSetEffect> Set(uint16_t code, tagPDVariant to) {
    auto e = std::make_unique<CPDSetEffect>(&behavior);
    e->SetPDDocument(&doc);
    e->SetPDSetEffectStru(tagPDSetEffect{code, to});
    return e;
  }
  int32_t X() { return group->GetCurRefPosition(&whole).x; }
  // Taken relative to the original rotation, so an untouched group gives 0. The unit is a tenth of
  // a degree: 90 degrees read as 900.
  int32_t Rotation() { return group->GetCurRefRotation(&whole) - group->GetOrgRefRotation(&whole); }

  PropTextOps text;
  CPDAnimationBehavior behavior;
  PropShape* shape = nullptr;
  CPDShapeGroup* group = nullptr;
  tagPDAnimObject whole{};
  // Formula positions are fractions of this rectangle: 0.1 across is 0.1 * 9600 = 960.
  tagPDRect pageRect{0, 0, 9600, 7200};
  std::unique_ptr<CPDTimeLine> timeLine;
};

// ---- the property table -------------------------------------------------------------

TEST_F(PropertyTest, TheTableKnowsEveryFamilyAndNothingElse) {
  // These are the first and last codes of each family. The next line takes the codes just outside,
  // so a family that grows or shrinks by one is noticed.
  for (uint16_t code : {1, 8, 100, 117, 1000, 1015, 20001, 20002}) EXPECT_NE(PDFindPropertyInfo(code), nullptr) << code;
  for (uint16_t code : {0, 9, 99, 118, 999, 1016, 20000, 20003}) EXPECT_EQ(PDFindPropertyInfo(code), nullptr) << code;
  EXPECT_STREQ(PDFindPropertyInfo(104)->routine, "AnimTextFontName");
  EXPECT_FALSE(PDFindPropertyInfo(104)->smoothing);
  EXPECT_TRUE(PDFindPropertyInfo(1)->smoothing);
}

TEST_F(PropertyTest, StepKindsSwitchAtOneHalf) {
  struct Case {
    float p;
    uint8_t italic;
    uint8_t fill;
  };
  // The style and the face outlast each round, but both effects write a value at every progress,
  // so no case relies on what the one before it left.
  for (const Case& c : {Case{0, 0, 0}, Case{0.4999f, 0, 0}, Case{0.5f, 0x01, 1}, Case{1, 0x01, 1}}) {
    SCOPED_TRACE(c.p);
    // Code 103 sets bit 0x01 of the font style and code 1004 sets face 1. Below one half the from
    // value is written, from one half on the to value.
    auto italic = Property(103, Word(PDVT_BOOL, 0), Word(PDVT_BOOL, 1));
    auto fill = Property(1004, Word(PDVT_BOOL, 0), Word(PDVT_BOOL, 1));
    EXPECT_EQ(italic->Forward(c.p, &pageRect, &whole), 1);
    fill->Forward(c.p, &pageRect, &whole);
    EXPECT_EQ(text.style, c.italic);
    EXPECT_EQ(shape->faces[1], c.fill);
  }
  // 65538 does not fit in 16 bits, so a narrowed identifier would show. Its bits taken as a float
  // make a number so close to zero that it would convert to 0.
  auto name = Property(104, Word(PDVT_LONG, 7), Word(PDVT_FLOAT, 65538));
  name->Forward(0.4999f, &pageRect, &whole);
  name->Forward(0.5f, &pageRect, &whole);
  ASSERT_EQ(text.names.size(), 2u);
  EXPECT_EQ(text.names[0].first, 7u);
  EXPECT_EQ(text.names[1].first, 65538u);  // the word itself, not the float's number
}

TEST_F(PropertyTest, NumbersRoundHalfAwayFromZero) {
  struct Case {
    uint16_t code;
    float value;
    int32_t expected;
  };
  // A position rounds the same way on both sides: -2.5 becomes -3. A rotation behaves as if one
  // half were added and the fraction dropped: -2.7 + 0.5 = -2.2 gives -2, while 2.7 + 0.5 = 3.2
  // gives 3.
  for (const Case& c : {Case{1, -2.5f, -3}, Case{1, 2.5f, 3}, Case{6, -2.7f, -2}, Case{6, 2.7f, 3}}) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.value);
    // With from and to equal, interpolation yields the value at any progress and only the rounding
    // is under test.
    auto e = Property(c.code, Float(c.value), Float(c.value));
    e->Forward(1, &pageRect, &whole);
    EXPECT_EQ(c.code == 1 ? X() : Rotation(), c.expected);
  }
}

TEST_F(PropertyTest, BrightnessIsClampedAndShiftedToAPercent) {
  // The value is held within -0.5 to 0.5, then 0.5 is added and the sum taken as a percentage:
  // -0.7 becomes -0.5 and gives 0, 0 gives 50, and 0.9 becomes 0.5 and gives 100.
  for (auto [value, expected] : {std::pair{-0.7f, 0u}, {0.0f, 50u}, {0.5f, 100u}, {0.9f, 100u}}) {
    SCOPED_TRACE(value);
    shape->picture.clear();
    Property(1001, Float(value), Float(value))->Forward(0.3f, &pageRect, &whole);
    ASSERT_EQ(shape->picture.size(), 1u);
    EXPECT_EQ(shape->picture[0].first, expected);
    EXPECT_EQ(shape->picture[0].second, 2);
  }
}

TEST_F(PropertyTest, FontSizeMovesOnlyByFormulas) {
  // Plain numbers leave the scale at 1. The same 2 and 3 given as formulas interpolate to 2.5 and
  // go to both axes.
  Property(106, Float(2), Float(3))->Forward(0.5f, &pageRect, &whole);
  Property(106, Formula("2"), Formula("3"))->Forward(0.5f, &pageRect, &whole);
  ASSERT_EQ(text.sizes.size(), 2u);
  EXPECT_FLOAT_EQ(text.sizes[0].first, 1.0f);
  EXPECT_FLOAT_EQ(text.sizes[1].first, 2.5f);
  EXPECT_FLOAT_EQ(text.sizes[1].second, 2.5f);
}

TEST_F(PropertyTest, ColoursInterpolateByComponentAndTruncate) {
  // Red is halfway from 0 to 255, which is 127.5 and is cut to 127. Blue runs the other way and
  // ends at 127 as well.
  Property(1005, Rgb(0, 100, 255), Rgb(255, 0, 0))->Forward(0.5f, &pageRect, &whole);
  EXPECT_EQ(shape->colour.red, 127);
  EXPECT_EQ(shape->colour.green, 50);
  EXPECT_EQ(shape->colour.blue, 127);
  EXPECT_EQ(shape->selector, 1088);
}

TEST_F(PropertyTest, UnknownCodesChangeNothing) {
  // Codes 0 and 9 lie just outside the first family. Forward reports 0 for them, yet Backup and
  // Revert still set and clear the backed-up state.
  for (uint16_t code : {0, 9}) {
    auto e = Property(code, Float(5), Float(5));
    EXPECT_EQ(e->Forward(1, &pageRect, &whole), 0);
    e->Backup(&whole);
    EXPECT_TRUE(e->IsBackedUp());
    e->Revert(&whole);
    EXPECT_FALSE(e->IsBackedUp());
  }
  auto e = Property(1, Float(5), Float(5));
  // Without a target Animate returns 0 before taking a backup, so there is nothing to undo
  // afterwards.
  EXPECT_EQ(e->Animate(1, &pageRect, nullptr, nullptr), 0);
  EXPECT_FALSE(e->IsBackedUp());
}

// ---- backup and revert --------------------------------------------------------------

TEST_F(PropertyTest, RevertRestoresWhatWasThereBeforeTheFirstStep) {
  // The before step sets up the value to be restored. The outside step changes it between two
  // animation steps, so a backup wrongly taken a second time would save that value and fail the
  // check.
  struct Case {
    const char* name;
    uint16_t code;
    std::function<void()> before, outside;
    std::function<void()> check;
  };
  // The bold case starts with unequal weights, 800, 500, 800, so an undo that put back a single
  // weight for all runs would be caught. The skew case checks both axes for the same reason.
  const Case cases[] = {
      {"move", 1, [] {}, [&] { group->ResetPosition({5000, 6000}, &whole); },
       [&] {
         EXPECT_EQ(group->GetCurRefPosition(&whole).x, 100);
         EXPECT_EQ(group->GetCurRefPosition(&whole).y, 200);
       }},
      {"bold", 100, [&] { text.weights = {800, 500, 800}; }, [&] { text.weights = {500, 500, 500}; },
       [&] { EXPECT_EQ(text.weights, (std::vector<uint16_t>{800, 500, 800})); }},
      {"fill opacity", 1006, [&] { shape->transparency = 30; }, [&] { shape->transparency = 99; },
       [&] { EXPECT_EQ(shape->transparency, 30); }},
      {"rotation", 6, [&] { group->ResetRotation(300, &whole); }, [&] { group->ResetRotation(10, &whole); },
       [&] { EXPECT_EQ(Rotation(), 300); }},
      {"skew", 20001, [&] { group->ResetSkew(0, 150, &whole); }, [&] { group->ResetSkew(40, 40, &whole); },
       [&] {
         EXPECT_EQ(group->GetSkew(&whole)[0], 0);
         EXPECT_EQ(group->GetSkew(&whole)[1], 150);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    auto e = Property(c.code, Float(0.5f), Float(70));
    // The first step takes the backup before it writes, and the outside change comes only after
    // it.
    EXPECT_EQ(e->Animate(0.5f, &pageRect, nullptr, &whole), 1);
    EXPECT_TRUE(e->IsBackedUp());
    c.outside();
    e->Animate(1, &pageRect, nullptr, &whole);  // a second step does not back up again
    e->Animate(-1, &pageRect, nullptr, &whole);
    c.check();
    EXPECT_FALSE(e->IsBackedUp());
  }
}

TEST_F(PropertyTest, FontSizeBackupOfAGroupWithoutSizeKeepsScaleOne) {
  // With a size of zero no ratio can be formed from the group. The undo must still write a usable
  // scale, which is 1.
  group->GetPDShapeGroupStru().size = {0, 0};
  auto e = Property(106, Formula("3"), Formula("3"));
  e->Animate(1, &pageRect, nullptr, &whole);
  e->Animate(-1, &pageRect, nullptr, &whole);
  ASSERT_EQ(text.sizes.size(), 2u);
  EXPECT_FLOAT_EQ(text.sizes[0].first, 3.0f);
  EXPECT_FLOAT_EQ(text.sizes[1].first, 1.0f);
  EXPECT_FLOAT_EQ(text.sizes[1].second, 1.0f);
}

TEST_F(PropertyTest, SkewKeepsTheOtherAxis) {
  group->ResetSkew(0, 150, &whole);
  // ResetSkew takes both axes at once, so an effect on the first axis has to pass the current
  // second one back in, or 150 would be lost.
  Property(20001, Float(42), Float(42))->Forward(1, &pageRect, &whole);
  EXPECT_EQ(group->GetSkew(&whole)[0], 42);
  EXPECT_EQ(group->GetSkew(&whole)[1], 150);
}

// ---- key points ---------------------------------------------------------------------

TEST_F(PropertyTest, KeyPointNumbers) {
  struct Case {
    std::vector<std::pair<uint16_t, float>> points;
    float p;
    float expected;
  };
  // Times are percentages of the progress: at 0.25 between times 0 and 100 the value is 10 + 10 *
  // 25 / 100 = 12.5. Before the first point it rises from zero: at 0.1 with a first time of 20 it
  // is 10 * 10 / 20 = 5. Past the last point it is scaled from zero and not along the last slope:
  // 20 * 100 / 50 = 40, where the slope would give 30.
  const Case cases[] = {
      {{{50, 10}}, 0.5f, 0},                    // one point: nothing
      {{{0, 10}, {100, 20}}, 0.25f, 12.5f},
      {{{0, 10}, {100, 20}}, 0, 10},
      {{{0, 10}, {100, 20}}, 1, 20},
      {{{20, 10}, {100, 20}}, 0.1f, 5},         // ramps from zero before the first
      {{{0, 10}, {50, 20}}, 1, 40},             // carries on past the last
      {{{0, 10}, {50, 20}, {50, 30}}, 0.5f, 20}, // a shared time: the earlier pair
      {{{50, 10}, {50, 20}}, 0.5f, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.points.size() << " points at " << c.p);
    // The from and to values are 99, so any use of them in place of the points would stand out.
    auto e = Property(5, Float(99), Float(99));
    std::vector<std::pair<uint16_t, tagPDVariant>> points;
    for (auto [t, v] : c.points) points.push_back({t, Float(v)});
    Points(*e, points);
    // The single-point case gives 0, neither the point's 10 nor the from value: it takes two
    // points to make a curve.
    EXPECT_FLOAT_EQ(e->LocateFloatPointAtAnimationPoints(c.p, &pageRect, 0, &whole), c.expected);
  }
}

TEST_F(PropertyTest, KeyPointColoursFlagsAndIdentifiers) {
  auto colour = Property(7, {}, {});
  Points(*colour, {{0, Rgb(10, 20, 30)}, {50, Rgb(20, 40, 60)}});
  // Past the last point a colour stays as it is, unlike a number, which is scaled on. Doubling 60
  // by the rule for numbers would give 120.
  const tagPDColor last = colour->LocateColorPointAtAnimationPoints(1, &pageRect, 0, &whole);
  EXPECT_EQ(last.red, 20);  // the last colour, unscaled
  EXPECT_EQ(last.blue, 60);
  const tagPDColor mid = colour->LocateColorPointAtAnimationPoints(0.25f, &pageRect, 0, &whole);
  // 0.25 lies halfway between times 0 and 50, so green is halfway from 20 to 40.
  EXPECT_EQ(mid.green, 30);

  auto flag = Property(8, {}, {});
  Points(*flag, {{0, Word(PDVT_BOOL, 0)}, {50, Word(PDVT_BOOL, 1)}});
  // A flag keeps the value of the earlier point until the next one is reached. 0.4 is already most
  // of the way to time 50 and still gives 0, so the switch at one half does not apply here.
  EXPECT_EQ(flag->LocateBoolPointAtAnimationPoints(0.4f, &pageRect, 0, &whole), 0);
  EXPECT_EQ(flag->LocateBoolPointAtAnimationPoints(0.9f, &pageRect, 0, &whole), 1);

  auto id = Property(104, {}, {});
  // With no points there is no identifier to give, and all bits set stands for none.
  EXPECT_EQ(id->LocateStringIDPointAtAnimationPoints(0.5f, &pageRect, 0, &whole), 0xFFFFFFFFu);
  Points(*id, {{0, Word(PDVT_LONG, 70000)}, {100, Word(PDVT_LONG, 80000)}});
  // Identifiers are not interpolated: the earlier one is returned. Both exceed 16 bits, so
  // narrowing would show.
  EXPECT_EQ(id->LocateStringIDPointAtAnimationPoints(0.5f, &pageRect, 0, &whole), 70000u);
}

TEST_F(PropertyTest, SmoothingEasesInAndOut) {
  // The values fit a curve of 2p * p in the first half and its mirror image in the second, rounded
  // to hundredths: 0.125 becomes 0.13 and 0.875 becomes 0.88.
  for (auto [in, out] : {std::pair{0.25f, 0.13f}, {0.5f, 0.5f}, {0.75f, 0.88f}, {1.0f, 1.0f}, {0.0f, 0.0f}}) {
    // SmoothPoints changes its argument in place, so it is given a copy and the original is left
    // for the message.
    float p = in;
    CPDPropertyEffect::SmoothPoints(p);
    EXPECT_FLOAT_EQ(p, out) << in;
  }
  // The effect's flag reaches the evaluation.
  auto e = Property(1, {}, {});
  Points(*e, {{0, Float(0)}, {100, Float(100)}});
  e->Forward(0.25f, &pageRect, &whole);
  EXPECT_EQ(X(), 25);
  e->GetPDPropertyEffectStru().smoothing = 1;
  e->Forward(0.25f, &pageRect, &whole);
  // The smoothed progress of 0.13 over 0 to 100 moves the group to 13 instead of 25.
  EXPECT_EQ(X(), 13);
}

// The walk is bounded by the points held, not by the stored count nor by
// the 8-bit index of GetAnimationPointAt.
TEST_F(PropertyTest, KeyPointWalkCoversThePointsHeld) {
  auto many = Property(5, {}, {});
  std::vector<std::pair<uint16_t, tagPDVariant>> points;
  // The first 299 points share time 0 and value 1, and only the last has time 100 and value 2. A
  // walk that stops early never finds the pair around 0.5, whose middle is 1.5.
  for (int i = 0; i < 300; ++i) points.push_back({static_cast<uint16_t>(i < 299 ? 0 : 100), Float(i < 299 ? 1 : 2)});
  Points(*many, points);
  ASSERT_EQ(many->GetAnimationPointCount(), 300u);
  // Only the pair (298, 299) spans 0.5: reaching it needs all 300.
  EXPECT_FLOAT_EQ(many->LocateFloatPointAtAnimationPoints(0.5f, &pageRect, 0, &whole), 1.5f);
  // 255 is the highest index an 8-bit argument can carry, so GetAnimationPointAt cannot reach the
  // points after it.
  ASSERT_NE(many->GetAnimationPointAt(255), nullptr);
  EXPECT_EQ(many->GetAnimationPointAt(255)->GetPDAnimationPointStru().time, 0);

  auto few = Property(5, {}, {});
  Points(*few, {{0, Float(10)}, {100, Float(20)}});
  // The record now claims 300 points while two are held. Both lookups must be answered from those
  // two.
  few->GetPDPropertyEffectStru().pointCount = 300;
  EXPECT_FLOAT_EQ(few->LocateFloatPointAtAnimationPoints(0.5f, &pageRect, 0, &whole), 15);
  EXPECT_FLOAT_EQ(few->LocateFloatPointAtAnimationPoints(1, &pageRect, 0, &whole), 20);
}

// ---- formulas -----------------------------------------------------------------------

TEST_F(PropertyTest, FromAndToFormulas) {
  // The reference is the original position and not the current one. The two are equal here because
  // nothing has moved the group yet.
  const float x0 = static_cast<float>(group->GetOrgRefPosition(&whole).x);
  auto e = Property(1, Formula("#ppt_x"), Formula("#ppt_x+0.1"));
  EXPECT_FLOAT_EQ(e->ConvertPDVariantToFloat(e->GetPDPropertyEffectStru().fromValue, e->GetFromString(), &pageRect,
                                             &whole),
                  x0);
  EXPECT_FLOAT_EQ(
      e->ConvertPDVariantToFloat(e->GetPDPropertyEffectStru().toValue, e->GetToString(), &pageRect, &whole),
      x0 + 960);
  // A from formula sees "$" as 1.0.
  auto free = Property(5, Formula("$*3"), Float(0));
  EXPECT_FLOAT_EQ(free->ConvertPDVariantToFloat(free->GetPDPropertyEffectStru().fromValue, free->GetFromString(),
                                                &pageRect, &whole),
                  3);
  // A bare number on a rotation is in degrees.
  Property(6, Float(0), Formula("90"))->Forward(1, &pageRect, &whole);
  // 90 degrees are stored as 900 tenths.
  EXPECT_EQ(Rotation(), 900);
}

TEST_F(PropertyTest, KeyPointFormulaIsTheProgressInTheUnit) {
  const uint32_t dollar = String("$");
  // Both points hold 0, so any result must come from the formula. Its "$" is the progress: 0.25 as
  // it stands for code 5, and 0.25 of the page width, 2400, for the position.
  for (auto [code, expected] : {std::pair<uint16_t, float>{5, 0.25f}, {1, 0.25f * 9600}}) {
    auto e = Property(code, {}, {});
    Points(*e, {{0, Float(0)}, {100, Float(0)}}, dollar);
    EXPECT_FLOAT_EQ(e->LocateFloatPointAtAnimationPoints(0.25f, &pageRect, 0, &whole), expected) << code;
  }
}

TEST_F(PropertyTest, TheEvaluatorKeepsTheGeometryItWasMadeWith) {
  auto e = Property(1, Formula("ppt_x"), Formula("ppt_x"));
  tagPDPropertyEffect& r = e->GetPDPropertyEffectStru();
  // The first conversion builds the evaluator with the group still at 100. The move to 4000 after
  // it leaves the result of the second conversion unchanged, although that one uses the other
  // string.
  const float first = e->ConvertPDVariantToFloat(r.fromValue, e->GetFromString(), &pageRect, &whole);
  group->ResetPosition({4000, 200}, &whole);
  EXPECT_FLOAT_EQ(e->ConvertPDVariantToFloat(r.toValue, e->GetToString(), &pageRect, &whole), first);
}

TEST_F(PropertyTest, AMissingStringConvertsAsTheVariant) {
  // No string object has this identifier, so GetFromString gives null. A formula variant without
  // its text then converts to 0.
  auto e = Property(5, Word(PDVT_FORMULA, 0x00123456), Float(0));
  EXPECT_EQ(e->GetFromString(), nullptr);
  EXPECT_FLOAT_EQ(e->ConvertPDVariantToFloat(e->GetPDPropertyEffectStru().fromValue, nullptr, &pageRect, &whole), 0);
}

// ---- set effect ---------------------------------------------------------------------

TEST_F(PropertyTest, SetTruncatesWhereThePropertyEffectRounds) {
  // The fraction is simply dropped, giving 1234, where the property effect rounds to 1235. Sharing
  // one conversion between the two kinds would break one of them.
  Set(1, Float(1234.9f))->Forward(0, &pageRect, &whole);
  EXPECT_EQ(X(), 1234);
  Property(1, Float(1234.9f), Float(1234.9f))->Forward(0, &pageRect, &whole);
  EXPECT_EQ(X(), 1235);
  // For a rotation the set effect gives the same results as the property effect does above: -2 and
  // 3.
  for (auto [value, expected] : {std::pair{-2.7f, -2}, {2.7f, 3}}) {
    Set(6, Float(value))->Forward(0.5f, &pageRect, &whole);
    EXPECT_EQ(Rotation(), expected) << value;
  }
}

TEST_F(PropertyTest, SetPercentRules) {
  struct Case {
    uint16_t code;
    float value;
    uint32_t expected;
  };
  // Codes 1006 and 1013 turn an opacity into a transparency: 0.25 becomes 75 percent. The half
  // shows where they part: 1 - 0.375 is 62.5 percent, which ends as 62 for code 1006 and as 63 for
  // code 1013. Code 1000 takes 12.5 up to 13.
  for (const Case& c : {Case{1006, 0.25f, 75}, Case{1006, 0.375f, 62}, Case{1013, 0.375f, 63}, Case{1000, 0.125f, 13}}) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.value);
    // The shape outlives each round, so the list is emptied to leave exactly the one call checked
    // below.
    shape->picture.clear();
    Set(c.code, Float(c.value))->Forward(1, &pageRect, &whole);
    switch (c.code) {
      case 1006: EXPECT_EQ(shape->transparency, c.expected); break;
      case 1013: EXPECT_EQ(shape->shadow.transparency, c.expected); break;
      default:
        ASSERT_EQ(shape->picture.size(), 1u);
        EXPECT_EQ(shape->picture[0].first, c.expected);
        EXPECT_EQ(shape->picture[0].second, 1);
    }
  }
}

TEST_F(PropertyTest, SetFontNamePassesTheValueWordUnderAnyType) {
  // Code 104 uses the stored bits whatever the type says, so even under PDVT_FLOAT the identifier
  // arrives unchanged.
  for (uint8_t type : {PDVT_LONG, PDVT_FLOAT, PDVT_COLOR, PDVT_BYTE}) Set(104, Word(type, 65538))->Forward(1, &pageRect, &whole);
  ASSERT_EQ(text.names.size(), 4u);
  for (const auto& [id, selector] : text.names) {
    EXPECT_EQ(id, 65538u);
    EXPECT_EQ(selector, 0);
  }
  // Code 112 does convert its value: the float 12.75 becomes identifier 12, and selector 1 marks
  // it as a different font slot from that of code 104.
  Set(112, Float(12.75f))->Forward(1, &pageRect, &whole);
  EXPECT_EQ(text.names.back().first, 12u);
  EXPECT_EQ(text.names.back().second, 1);
}

TEST_F(PropertyTest, SetUndoRestoresTheFillTransparencyExactly) {
  shape->transparency = 40;
  auto e = Set(1006, Float(0.9f));
  e->Animate(0, &pageRect, nullptr, &whole);
  // This second step must not save again, or the undo would bring back the transparency that the
  // first step wrote.
  e->Animate(1, &pageRect, nullptr, &whole);
  EXPECT_NE(shape->transparency, 40);
  e->Animate(-1, &pageRect, nullptr, &whole);
  // The saved percentage itself comes back, without a trip through a fractional opacity that could
  // shift it by rounding.
  EXPECT_EQ(shape->transparency, 40);
  EXPECT_FALSE(e->IsBackedUp());
}

TEST_F(PropertyTest, SetOpacityEndsOpaqueForPreset62UnlessItRepeatsUntilAClick) {
  // This test needs a real timeline and sequence, since the rule depends on the preset and repeat
  // count of the effect that owns the behaviour.
  timeLine = std::make_unique<CPDTimeLine>(page);
  timeLine->SetPDDocument(&doc);
  auto* sequence = new CPDSequence(timeLine.get());
  sequence->SetPDDocument(&doc);
  timeLine->SetMainSequence(sequence);
  struct Case {
    uint16_t preset;
    int32_t repeat;
    float p;
    float expected;
  };
  // The opacity ends at 1 only for preset 62 with an ordinary repeat count and at full progress.
  // Repeat counts of -1 and -2, a progress of 0.5 or another preset leave the value of 0.25.
  for (const Case& c : {Case{62, 1, 1, 1.0f}, Case{62, -1, 1, 0.25f}, Case{62, -2, 1, 0.25f}, Case{62, 1, 0.5f, 0.25f},
                        Case{61, 1, 1, 0.25f}}) {
    SCOPED_TRACE(testing::Message() << c.preset << " " << c.repeat << " " << c.p);
    CPDEffect* effect = PDAddScriptedEffect(sequence, tagPDEffectTiming{});
    tagPDEffect& r = effect->GetPDEffectStru();
    r.targetID = static_cast<uint32_t>(group->GetObjectID());
    r.presetID = c.preset;
    r.timing.duration = 500;
    r.timing.speed = 1000;
    r.timing.repeatCount = c.repeat;
    // The behaviour is tied to the effect here, unlike the fixture's own, so the set effect can
    // reach the preset through it. It is declared before the set effect and therefore outlives it.
    CPDAnimationBehavior owner(effect);
    owner.SetPDDocument(&doc);
    CPDSetEffect e(&owner);
    e.SetPDSetEffectStru(tagPDSetEffect{5, Float(0.25f)});
    e.Animate(c.p, &pageRect, timeLine.get(), &whole);
    EXPECT_FLOAT_EQ(group->GetOpacity(&whole), c.expected);
  }
}

// ---- the group's operations ---------------------------------------------------------

TEST_F(PropertyTest, GroupWritesNeedASingleShapeWhileGettersReadTheFirst) {
  auto* second = static_cast<PropShape*>(AddShape(new PropShape, CPDShape::kNoID, CPDShape::kNoID));
  group->AddShapeItem(new tagPDShapeItem{0, 0, second});
  // The number of shapes is set by hand next to the added item, and from here on the group no
  // longer counts as a single shape.
  group->SetShapeNum(2);
  text.weights = {800, 500};
  shape->faces[1] = 1;
  uint16_t w = 500;
  group->ResetFontWeight(&w, 1, &whole);
  // The write was dropped altogether: not even the first shape's text changed.
  EXPECT_EQ(text.weights, (std::vector<uint16_t>{800, 500}));
  uint32_t count = 0;
  uint16_t* weights = group->GetFontWeight(count, &whole);
  ASSERT_NE(weights, nullptr);
  EXPECT_EQ(count, 2u);
  // The array was allocated for the caller, who has to free it with PDFreeMem.
  PDFreeMem(weights);
  group->FaceOff(1, 0, &whole);
  EXPECT_EQ(shape->faces[1], 1);
  // The first shape still has face 1 on, yet the group answers 0: with two shapes GetFace does not
  // pass on the first one's value as GetFontWeight does.
  EXPECT_EQ(group->GetFace(1, &whole), 0);
  // Transparency reaches every shape.
  group->ResetTransparency(44, 1, &whole);
  EXPECT_EQ(shape->transparency, 44);
  EXPECT_EQ(second->transparency, 44);
}

TEST_F(PropertyTest, GroupTargetsDecideWhatIsReached) {
  tagPDAnimObject textOnly{group, PDANIM_LEVEL_ALL_TEXT, PDANIM_UNSET, PDANIM_UNSET, PDANIM_UNSET};
  tagPDAnimObject shapeOnly{group, PDANIM_LEVEL_SHAPE, PDANIM_UNSET, PDANIM_UNSET, PDANIM_UNSET};
  shape->transparency = 12;
  // A target that covers only text never asks the shape, and 100 comes back in place of its 12.
  EXPECT_EQ(group->GetCurTransparency(1, &textOnly), 100);
  EXPECT_EQ(group->GetCurTransparency(1, &shapeOnly), 12);
  // Font style works the other way round: a target of the shape alone leaves the text untouched.
  group->ResetFontStyle(0x08, 0x08, &shapeOnly);
  EXPECT_EQ(text.style, 0);
  group->ResetFontStyle(0x08, 0x08, &textOnly);
  EXPECT_EQ(text.style, 0x08);
  // Picture attributes reach pictures and autoshapes only.
  shape->SetShapeType(0);
  group->ResetPictureAtrr(5, 2, &whole);
  EXPECT_TRUE(shape->picture.empty());
  shape->SetShapeType(1);
  group->ResetPictureAtrr(5, 2, &whole);
  EXPECT_EQ(shape->picture.size(), 1u);
  // Skew of the whole group drives its status bit.
  group->ResetSkew(0, 5, &whole);
  EXPECT_NE(group->GetAnimStatus(PDANIM_STATUS_SKEW, &whole), 0);
  group->ResetSkew(0, 0, &whole);
  EXPECT_EQ(group->GetAnimStatus(PDANIM_STATUS_SKEW, &whole), 0);
}

// A move to the end of 32 bits made the drawing rectangle of a shape with an
// outline overflow. Set and property effects stop a position at the edge of
// the page's 16-bit coordinates; undoing the move brings the shape back.
TEST_F(PropertyTest, MovesFarOffThePageStopAtTheEdgeOfPageCoordinates) {
  // The stroke line is needed because the outline widens the drawing rectangle beyond the
  // position, which is where the sum could overflow.
  shape->SetShapeStrokeLineID(AddLine(1, 30));
  const float inf = std::numeric_limits<float>::infinity();
  const struct Case {
    // The values go past the range in different ways: infinities, numbers beyond 32 bits,
    // 2147483520 as the largest float below 2 to the 31st, and 32768, one above the limit. 32767
    // is the limit itself and passes unchanged.
    float to;
    int32_t at;
  } cases[] = {{inf, INT16_MAX},       {1e10f, INT16_MAX},   {3e9f, INT16_MAX}, {2147483520.0f, INT16_MAX},
               {32768.0f, INT16_MAX}, {32767.0f, INT16_MAX}, {-3e9f, INT16_MIN}, {-inf, INT16_MIN}};
  for (uint16_t code : {1, 2}) {
    for (const Case& c : cases) {
      for (bool viaSet : {true, false}) {
        SCOPED_TRACE(testing::Message() << "code " << code << " to " << c.to << (viaSet ? " set" : " property"));
        auto set = Set(code, Float(c.to));
        auto property = Property(code, Float(0), Float(c.to));
        // Both effects are built in each round but only the chosen one is run, so the undo further
        // down goes to the effect that holds the backup.
        auto animate = [&](float p) {
          return viaSet ? set->Animate(p, &pageRect, nullptr, &whole) : property->Animate(p, &pageRect, nullptr, &whole);
        };
        EXPECT_EQ(animate(1), 1);
        const tagPDPoint p = group->GetCurRefPosition(&whole);
        EXPECT_EQ(code == 1 ? p.x : p.y, c.at);
        // The axis that the code does not name must keep its original value: y stays 200 for code
        // 1 and x stays 100 for code 2.
        EXPECT_EQ(code == 1 ? p.y : p.x, code == 1 ? 200 : 100);
        const tagPDRect r = group->GetCurDrawingRectXP(&whole, 1);
        // An overflowing edge would wrap round to the other side and leave the rectangle inside
        // out.
        EXPECT_LE(r.left, r.right);
        EXPECT_LE(r.top, r.bottom);
        animate(-1);
        EXPECT_EQ(X(), 100);
        EXPECT_EQ(group->GetCurRefPosition(&whole).y, 200);
      }
    }
  }
}

// ---- records ------------------------------------------------------------------------

// Code 6, from float 1.5, to formula id 0x2A, smoothing 1, two points.
Bytes PropertyBody(uint16_t count) {
  // Fifteen bytes with the count in the last two, at offset 13. The count is a parameter so that
  // it can be written without any points behind it.
  return Fixture().u16(6).u8(PDVT_FLOAT).u32(0x3FC00000).u8(PDVT_FORMULA).u32(0x2A).u8(1).u16(count).bytes;
}
// Time 0, byte 7, formula 0; time 100, colour (1, 2, 3), formula 0x33.
Bytes EarlyPoints() {
  // The width of a value depends on its type: a byte takes one and a colour three. The points are
  // therefore 8 and 10 bytes long, and a misread type would shift all that follows.
  return Fixture()
      .u16(0).u8(PDVT_BYTE).u8(7).u32(0)
      .u16(100).u8(PDVT_COLOR).raw({1, 2, 3}).u32(0x33)
      .bytes;
}

void CheckProperty(CPDPropertyEffect& e, size_t points) {
  tagPDPropertyEffect& r = e.GetPDPropertyEffectStru();
  EXPECT_EQ(r.propertyCode, 6);
  EXPECT_EQ(r.fromValue.type, PDVT_FLOAT);
  EXPECT_FLOAT_EQ(r.fromValue.fValue, 1.5f);
  EXPECT_EQ(r.toValue.type, PDVT_FORMULA);
  EXPECT_EQ(r.toValue.dwValue, 0x2Au);
  EXPECT_EQ(r.smoothing, 1);
  ASSERT_EQ(e.GetAnimationPointCount(), points);
  // With fewer than two points there is nothing further to compare, and indexing them would be
  // wrong.
  if (points < 2) return;
  tagPDAnimationPoint& a = e.GetAnimationPointAt(0)->GetPDAnimationPointStru();
  tagPDAnimationPoint& b = e.GetAnimationPointAt(1)->GetPDAnimationPointStru();
  EXPECT_EQ(a.time, 0);
  EXPECT_EQ(a.value.type, PDVT_BYTE);
  EXPECT_EQ(a.value.byValue, 7);
  EXPECT_EQ(b.time, 100);
  EXPECT_EQ(b.value.bytes[2], 3);
  EXPECT_EQ(b.formulaId, 0x33u);
}

TEST_F(PropertyTest, PropertyRecordEarlyForm) {
  const Bytes bytes = Fixture().append(PropertyBody(2)).append(EarlyPoints()).bytes;
  CPDPropertyEffect e;
  e.SetPDDocument(&doc);
  Reader in(bytes);
  ASSERT_TRUE(e.Do_Read_Early(in.ar()));
  // The reader must stop exactly at the end, since in the early form no size field would bring it
  // back into step.
  EXPECT_EQ(in.ar().Tell(), static_cast<long>(bytes.size()));
  CheckProperty(e, 2);
  CPDMemArchive out;
  ASSERT_TRUE(e.Do_Write_Early(out));
  EXPECT_EQ(Contents(out), bytes);
  // A formula id of -1 reads as none.
  Bytes minus = bytes;
  // The last four bytes are the formula identifier of the second point.
  std::fill(minus.end() - 4, minus.end(), 0xFF);
  CPDPropertyEffect m;
  Reader min(minus);
  ASSERT_TRUE(m.Do_Read_Early(min.ar()));
  EXPECT_EQ(m.GetAnimationPointAt(1)->GetPDAnimationPointStru().formulaId, 0u);
  // Points missing from the bytes: refused.
  CPDPropertyEffect cut;
  Reader shortIn(Bytes(bytes.begin(), bytes.end() - 1));
  EXPECT_FALSE(cut.Do_Read_Early(shortIn.ar()));
}

TEST_F(PropertyTest, PropertyRecordCurrentForm) {
  // Each point: header 05 00 type 0, size, id 0, then its fields.
  const Bytes p1 = Fixture().u8(5).u8(0).u8(0).u8(5 + 8).u8(0).u16(0).u8(PDVT_BYTE).u8(7).u32(0).bytes;
  const Bytes p2 = Fixture().u8(5).u8(0).u8(0).u8(5 + 10).u8(0).u16(100).u8(PDVT_COLOR).raw({1, 2, 3}).u32(0x33).bytes;
  const Bytes body = Fixture().append(PropertyBody(2)).append(p1).append(p2).bytes;
  const Bytes record =
      Fixture().u8(11).u8(0x0F).u8(136).u32(static_cast<uint32_t>(11 + body.size())).u32(0xFFFFFFFF).append(body).bytes;
  CPDPropertyEffect e;
  e.SetPDDocument(&doc);
  Reader in(record);
  ASSERT_TRUE(e.SerializeFromArchive(in.ar(), PDSER_CURRENT, page));
  CheckProperty(e, 2);
  CPDMemArchive out;
  ASSERT_TRUE(e.SerializeToArchive(out, PDSER_CURRENT));
  EXPECT_EQ(Contents(out), record);
  // Each variant counts its type byte: 5 for a float or a formula, 2 for a byte, 4 for a colour.
  // The sum is 69, while the record written above has 54 bytes, so it is not the length on disk.
  EXPECT_EQ(e.GetSerializeSize(), 17u + 5 + 5 + (18 + 2) + (18 + 4));

  // A record that ends after the five fields has no points, whatever the count.
  const Bytes five = PropertyBody(2);
  // The size covers 11 + 15 = 26 bytes and so leaves no room for points, although the count inside
  // says 2.
  const Bytes bare =
      Fixture().u8(11).u8(0x0F).u8(136).u32(static_cast<uint32_t>(11 + five.size())).u32(0xFFFFFFFF).append(five).bytes;
  CPDPropertyEffect b;
  b.SetPDDocument(&doc);
  Reader bin(bare);
  ASSERT_TRUE(b.SerializeFromArchive(bin.ar(), PDSER_CURRENT, page));
  CheckProperty(b, 0);
  // Reading keeps the stored count as it was found. Lookups go by the points held, so the next
  // line gets 0.
  EXPECT_EQ(b.GetPDPropertyEffectStru().pointCount, 2);
  EXPECT_FLOAT_EQ(b.LocateFloatPointAtAnimationPoints(0.5f, &pageRect, 0, &whole), 0);
  // Written back, the count is that of the points that follow.
  Bytes expected = bare;
  // Eleven header bytes and then offset 13 of the body. The high byte is already 0.
  expected[11 + 13] = 0;  // the low byte of the count
  CPDMemArchive bout;
  ASSERT_TRUE(b.SerializeToArchive(bout, PDSER_CURRENT));
  EXPECT_EQ(Contents(bout), expected);
}

TEST_F(PropertyTest, SetRecordBothForms) {
  const Bytes body = Fixture().u16(1006).u8(PDVT_FLOAT).u32(0x3E800000).bytes;  // 0.25
  CPDSetEffect early;
  Reader in(body);
  ASSERT_TRUE(early.Do_Read_Early(in.ar()));
  EXPECT_EQ(early.GetPDSetEffectStru().propertyCode, 1006);
  EXPECT_FLOAT_EQ(early.GetPDSetEffectStru().toValue.fValue, 0.25f);
  CPDMemArchive out;
  early.Do_Write_Early(out);
  EXPECT_EQ(Contents(out), body);
  // Here the size takes one byte and the identifier four, which makes a header of 8 and a total of
  // 15.
  const Bytes record =
      Fixture().u8(8).u8(0x0C).u8(139).u8(static_cast<unsigned>(8 + body.size())).u32(0xFFFFFFFF).append(body).bytes;
  CPDSetEffect current;
  current.SetPDDocument(&doc);
  Reader cin(record);
  ASSERT_TRUE(current.SerializeFromArchive(cin.ar(), PDSER_CURRENT, page));
  CPDMemArchive cout;
  ASSERT_TRUE(current.SerializeToArchive(cout, PDSER_CURRENT));
  EXPECT_EQ(Contents(cout), record);
  // The two effects came from different forms, and only one has a document, yet they compare
  // equal: the record fields decide.
  EXPECT_TRUE(current.Compare(&early));
  // Flipping the lowest bit alters 0.25 by the smallest possible step, so the comparison allows no
  // tolerance.
  early.GetPDSetEffectStru().toValue.dwValue ^= 1;
  EXPECT_FALSE(current.Compare(&early));
  EXPECT_EQ(current.GetSerializeSize(), 14u + 5);
  CPDSetEffect cut;
  Reader shortIn(Bytes(body.begin(), body.end() - 1));
  EXPECT_FALSE(cut.Do_Read_Early(shortIn.ar()));
}

TEST_F(PropertyTest, BehavioursCarryBothKindsInline) {
  const Bytes property = Fixture().append(PropertyBody(2)).append(EarlyPoints()).bytes;
  const Bytes set = Fixture().u16(5).u8(PDVT_FLOAT).u32(0x3F800000).bytes;
  for (auto [kind, body] : {std::pair{uint8_t{PDBEHAVIOR_PROPERTY}, property}, {uint8_t{PDBEHAVIOR_SET}, set}}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const Bytes timing(34, 0);
    // The effect's body follows the kind byte directly, without a header of its own, so that byte
    // alone tells the behaviour which class to create and how to read the rest.
    const Bytes bytes = Fixture().u8(1).u8(2).append(timing).u8(kind).append(body).bytes;
    CPDAnimationBehavior b;
    b.SetPDDocument(&doc);
    Reader in(bytes);
    ASSERT_TRUE(b.Do_Read_Early(in.ar()));
    ASSERT_NE(b.GetBehaviorEffect(), nullptr);
    // 136 and 139 are the same type numbers that stand in the current-form headers of the two
    // records above.
    EXPECT_EQ(b.GetBehaviorEffect()->GetObjectType(), kind == PDBEHAVIOR_PROPERTY ? 136 : 139);
    CPDMemArchive out;
    ASSERT_TRUE(b.Do_Write_Early(out));
    EXPECT_EQ(Contents(out), bytes);
  }
}

TEST_F(PropertyTest, ClonesCopyRecordAndPoints) {
  auto e = Property(5, Float(1), Float(2));
  Points(*e, {{0, Float(3)}, {100, Float(4)}});
  std::unique_ptr<CPDPropertyEffect> c(e->Clone());
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->GetAnimationPointCount(), 2u);
  // The copied points must refer to the clone. A link back to the original would dangle once that
  // is destroyed.
  EXPECT_EQ(c->GetAnimationPointAt(1)->GetPDPropertyEffect(), c.get());
  // Halfway between the points' 3 and 4. The from and to values of 1 and 2 would give 1.5, so the
  // clone really uses its points.
  EXPECT_FLOAT_EQ(c->LocateFloatPointAtAnimationPoints(0.5f, &pageRect, 0, &whole), 3.5f);
  EXPECT_FALSE(c->IsBackedUp());
}

}  // namespace
