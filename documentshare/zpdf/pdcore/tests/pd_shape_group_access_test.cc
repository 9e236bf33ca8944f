// What effects reach through a group for an animated object: the group's
// own state for the whole group, else the shape of item 0 and its text box;
// colours over every shape in item order; text units only in a group of
// one shape.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pd_anim_draw_standins.h"
#include "documentshare/zpdf/pdcore/pd_shape.h"
#include "documentshare/zpdf/pdcore/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pd_text_box.h"
#include "documentshare/zpdf/pdcore/tests/pd_shape_test_util.h"

namespace {

using pdshapetest::ShapeTest;
using Log = std::vector<std::string>;

// Each shape has one colour, each text box two (their names' first letter
// in red); every call is logged with the part's name.
class StateParts : public pdanimdrawstandin::Parts {
 public:
  tagPDColor* GetShapeCurColor(CPDShape* s, long& count, uint16_t, tagPDAnimObject*) override {
    log.push_back("colors " + names[s]);
    return Colors(names[s], 1, count);
  }
  tagPDColor* GetTextCurColor(CPDTextBox* b, long& count, uint16_t, tagPDAnimObject*) override {
    log.push_back("colors " + boxes[b]);
    return Colors(boxes[b], 2, count);
  }
  void ResetShapeColor(CPDShape* s, const tagPDColor* c, long count, long& used, uint16_t, tagPDAnimObject*) override {
    Took(names[s], c, count, 1, used);
  }
  void ResetTextColor(CPDTextBox* b, const tagPDColor* c, long count, long& used, uint16_t,
                      tagPDAnimObject*) override {
    Took(boxes[b], c, count, 2, used);
  }
  bool IsOriginalShapeTypePic(CPDShape* s) override { return pictures.count(s) != 0; }
  // Hands the asked bits back whole, while the text version keeps only bit 1. Asking for 2
  // therefore gives 2 from a shape and 0 from a text box, which shows who answered.
  unsigned char GetShapeAnimStatus(CPDShape* s, unsigned char bits, tagPDAnimObject*) override {
    log.push_back("status " + names[s]);
    return bits;
  }
  unsigned char GetTextAnimStatus(CPDTextBox* b, unsigned char bits, tagPDAnimObject*) override {
    log.push_back("status " + boxes[b]);
    return bits & 1;
  }
  void ResetShapeOpacity(CPDShape* s, float, tagPDAnimObject*) override { log.push_back("opacity " + names[s]); }
  void ResetTextOpacity(CPDTextBox* b, float, tagPDAnimObject*) override { log.push_back("opacity " + boxes[b]); }
  void SetShapeVisibility(CPDShape* s, unsigned char v, tagPDAnimObject*) override {
    log.push_back("visible " + names[s] + " " + std::to_string(v));
  }
  void SetTextVisibility(CPDTextBox* b, unsigned char v, tagPDAnimObject*) override {
    log.push_back("visible " + boxes[b] + " " + std::to_string(v));
  }
  // In tenths of a degree: the rectangle test pairs 150 here with a skew of 15.0.
  int16_t GetSkew(CPDShapeGroup*, tagPDAnimObject*) override { return skew; }
  // Changes the index in place, as a caller must expect: word 5 comes back as word 3 of paragraph
  // 1. The character version leaves its index alone.
  long GetParagraphIndexByWordIndex(CPDTextBox* b, long& word) override {
    log.push_back("paragraph of word " + boxes[b]);
    word -= 2;
    return 1;
  }
  long GetParagraphIndexByCharIndex(CPDTextBox* b, long&) override {
    log.push_back("paragraph of char " + boxes[b]);
    return 0;
  }
  void GetCharIndicesByWordIndex(CPDTextBox*, long, long& first, long& last) override { first = 4, last = 7; }

  // Empties the log as it returns it, so each comparison sees only the calls made since the
  // previous one.
  Log Take() {
    Log out;
    out.swap(log);
    return out;
  }

  std::map<CPDShape*, std::string> names;
  std::map<CPDTextBox*, std::string> boxes;
  std::map<CPDShape*, int> pictures;
  int16_t skew = 0;
  Log log;

 private:
  // Red carries the first letter of the name and green the position: "A" with two colours gives
  // {65,0,0} and {65,1,0}. A colour in a merged array can so be traced to its part.
  static tagPDColor* Colors(const std::string& name, long n, long& count) {
    auto* c = static_cast<tagPDColor*>(PDAllocMem(n * static_cast<long>(sizeof(tagPDColor))));
    for (long i = 0; i < n; ++i) c[i] = tagPDColor{static_cast<uint8_t>(name[0]), static_cast<uint8_t>(i), 0};
    count = n;
    return c;
  }
  // Logs how many colours were offered, then the reds taken. Wanting 2 of 5 gives "reset A 5 65
  // 65" and used = 2, which tells the group how far to move on; with 1 left, only 1 would be
  // taken.
  void Took(const std::string& name, const tagPDColor* c, long count, long wants, long& used) {
    used = std::min(wants, count);
    std::string s = "reset " + name + " " + std::to_string(count);
    for (long i = 0; i < used; ++i) s += " " + std::to_string(c[i].red);
    log.push_back(s);
  }
};

class GroupAccessTest : public ShapeTest {
 protected:
  void SetUp() override {
    ShapeTest::SetUp();
    pdanimdrawstandin::Install(&parts);
  }
  void TearDown() override {
    // The installed pointer refers to a member of this fixture, so it has to be withdrawn before
    // the fixture is destroyed.
    pdanimdrawstandin::Install(nullptr);
    ShapeTest::TearDown();
  }
  // Shapes named by the letters given, each with a text box named by the
  // letter in upper case; the record counts them.
  CPDShapeGroup* Group(const std::string& letters) {
    auto* g = new CPDShapeGroup;
    Add(g, PDOBJSET_SHAPE_GROUP);
    int i = 0;
    for (char letter : letters) {
      auto* box = new CPDTextBox;
      CPDShape* s = AddShape(new CPDShape, CPDShape::kNoID, CPDShape::kNoID, AddTextBox(1, box));
      s->SetShapeSize(tagPDSize{200, 100});
      parts.names[s] = std::string(1, letter);
      // The arithmetic holds for lower-case letters only: 'b' - 'a' + 'A' is 'B'.
      parts.boxes[box] = std::string(1, static_cast<char>(letter - 'a' + 'A'));
      // Items stand 300 apart, at x 100, 400 and so on. With the 200 by 100 size, the first shape
      // covers 100,50 to 300,150, which the rectangle test relies on.
      g->AddShapeItem(new tagPDShapeItem{100 + 300 * i++, 50, s});
      shapes.push_back(s);
    }
    // The count is set apart from the items and must match them. It is narrowed to one byte, so a
    // group here can have at most 255 letters.
    g->SetShapeNum(static_cast<unsigned char>(letters.size()));
    return g;
  }

  StateParts parts;
  std::vector<CPDShape*> shapes;
};

TEST_F(GroupAccessTest, GroupOfTwoShapesHasNoTextUnitsAndNoTextColours) {
  CPDShapeGroup* g = Group("ab");
  EXPECT_EQ(g->GetWordCount(), 0);
  EXPECT_EQ(g->GetCharacterCount(), 0);
  EXPECT_EQ(g->GetWordCountAtParagraph(0), 0);
  EXPECT_EQ(g->GetCharacterCountAtParagraph(0), 0);
  EXPECT_EQ(g->InitializeTextXP(-1, 2), 0);
  // All four start at 9, so a sum of 4 * 9 = 36 afterwards shows that the calls left these outputs
  // alone.
  long word = 9, character = 9, first = 9, last = 9;
  EXPECT_EQ(g->GetParagraphIndexByWordIndex(word), -1);
  EXPECT_EQ(g->GetParagraphIndexByCharIndex(character), -1);
  g->GetCharIndicesByWordIndex(1, first, last);
  g->GetCharIndexInParagraphByCharIndex(character);
  g->GetCharIndicesByWordIndexInParagraph(0, 1, first, last);
  EXPECT_EQ(word + character + first + last, 36);
  EXPECT_TRUE(parts.Take().empty());

  // Colours with the text bit: nothing read, nothing given, count kept.
  long count = 77;
  EXPECT_EQ(g->GetCurColor(count, 0x400, nullptr), nullptr);
  EXPECT_EQ(count, 77);
  const tagPDColor some[4] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
  // 0x403 adds low bits to the text bit 0x400; the text bit still decides, and no part gets a
  // colour.
  g->ResetColor(some, 4, 0x403, nullptr);
  EXPECT_TRUE(parts.Take().empty());

  // Other masks reach both shapes and their text, in item order.
  tagPDColor* colours = g->GetCurColor(count, 63, nullptr);
  ASSERT_NE(colours, nullptr);
  // Two shapes with 1 colour each and two text boxes with 2 each: 2 * (1 + 2) = 6.
  EXPECT_EQ(count, 6);
  EXPECT_EQ(parts.Take(), (Log{"colors a", "colors A", "colors b", "colors B"}));
  const std::vector<int> reds{'a', 'A', 'A', 'b', 'B', 'B'};
  for (long i = 0; i < count; ++i) EXPECT_EQ(colours[i].red, reds[i]) << i;
  // Given back, each part starts after what the parts before it took and
  // gets only what is left.
  g->ResetColor(colours, count, 63, nullptr);
  EXPECT_EQ(parts.Take(), (Log{"reset a 6 97", "reset A 5 65 65", "reset b 3 98", "reset B 2 66 66"}));
  // With 4 colours, a takes 1 of 4, A takes 2 of 3 and b takes the last one. Nothing is left for
  // B, so it isn't called at all.
  g->ResetColor(colours, 4, 63, nullptr);
  EXPECT_EQ(parts.Take(), (Log{"reset a 4 97", "reset A 3 65 65", "reset b 1 98"}));
  // The merged array belongs to the caller, who frees it with PDFreeMem.
  PDFreeMem(colours);
}

TEST_F(GroupAccessTest, ColoursAreGivenBackOnlyUpToTheFirstPicture) {
  CPDShapeGroup* g = Group("ab");
  // Marks b as a picture. Reading still collects all 6 colours, but giving back stops at b, so
  // neither b nor its text box B is reached.
  parts.pictures[shapes[1]] = 1;
  long count = 0;
  tagPDColor* colours = g->GetCurColor(count, 63, nullptr);
  EXPECT_EQ(count, 6);
  parts.Take();
  g->ResetColor(colours, count, 63, nullptr);
  EXPECT_EQ(parts.Take(), (Log{"reset a 6 97", "reset A 5 65 65"}));
  PDFreeMem(colours);
  // None when no part has any.
  pdanimdrawstandin::Install(nullptr);
  // Starts at 5 to show that the count is set to 0 here, whereas the text-bit request leaves it as
  // it was.
  count = 5;
  EXPECT_EQ(g->GetCurColor(count, 63, nullptr), nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(GroupAccessTest, ObjectDecidesWhichPartIsReached) {
  CPDShapeGroup* g = Group("a");
  struct Case {
    int32_t level;
    unsigned char status;
    Log reached;
  };
  // Whole group: its own status byte; the shape alone: item 0's shape; all
  // text or a paragraph: its text box; neither: nothing.
  const Case cases[] = {
      {PDANIM_LEVEL_SHAPE, 2, {"status a", "opacity a", "visible a 0"}},
      {PDANIM_LEVEL_ALL_TEXT, 0, {"status A", "opacity A", "visible A 0"}},
      {0, 0, {"status A", "opacity A", "visible A 0"}},
      {PDANIM_LEVEL_NEITHER, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    tagPDAnimObject o{g, c.level};
    // Status, opacity and visibility are called in the order in which each case lists its log.
    // Level 0 stands for a paragraph and reaches the text box like the all-text level.
    EXPECT_EQ(g->GetAnimStatus(2, &o), c.status);
    g->ResetOpacity(0.5f, &o);
    g->SetVisibility(0, &o);
    EXPECT_EQ(parts.Take(), c.reached);
  }
  // A null object and one with level -1 must behave alike: both mean the whole group.
  for (tagPDAnimObject* whole : {static_cast<tagPDAnimObject*>(nullptr), new tagPDAnimObject{g, -1}}) {
    g->ResetOpacity(0.5f, whole);
    // Opacity below 1 shows up as status bit 2 in the group's own byte, and setting 1.0 clears it
    // again.
    EXPECT_EQ(g->GetAnimStatus(7, whole), 2);
    EXPECT_EQ(g->GetOpacity(), 0.5f);
    g->ResetOpacity(1.0f, whole);
    EXPECT_EQ(g->GetAnimStatus(7, whole), 0);
    // 5 sets bits 1 and 4; asking with mask 4 returns just the 4.
    g->SetAnimStatus(5, 1, whole);
    EXPECT_EQ(g->GetAnimStatus(4, whole), 4);
    // Clears what was set above. Without it the second round would find bits 1 and 4 still on and
    // read 7 where 2 is expected.
    g->SetAnimStatus(7, 0, whole);
    EXPECT_TRUE(parts.Take().empty());
    delete whole;
  }
  // The whole object's visibility reaches every shape and text.
  g->SetVisibility(1, nullptr);
  EXPECT_EQ(parts.Take(), (Log{"visible a 1", "visible A 1"}));
}

TEST_F(GroupAccessTest, DrawingRectangleOfAnObjectIsWidenedByItsSkew) {
  CPDShapeGroup* g = Group("a");
  const tagPDRect shape{100, 50, 300, 150};
  const tagPDRect skewed = RectSkewX(&shape, 15.0f);
  struct Case {
    int16_t skew;
    unsigned char withSkew;
    tagPDRect want;
  };
  // No skew and a full turn of 3600 leave the rectangle as it is; 150 widens it, unless the caller
  // passes 0 for withSkew.
  const Case cases[] = {{0, 1, shape}, {3600, 1, shape}, {150, 1, skewed}, {150, 0, shape}};
  for (int32_t level : {PDANIM_LEVEL_WHOLE, PDANIM_LEVEL_SHAPE, PDANIM_LEVEL_ALL_TEXT}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(level) + " " + std::to_string(c.skew));
      parts.skew = c.skew;
      tagPDAnimObject o{g, level};
      const tagPDRect r = g->GetCurDrawingRectXP(&o, c.withSkew);
      EXPECT_TRUE(RectEqual(&r, &c.want)) << r.left << " " << r.top << " " << r.right << " " << r.bottom;
    }
  }
  // Makes sure the skewed rectangle really differs, or the cases above would prove nothing.
  EXPECT_GT(skewed.right, shape.right);
  parts.skew = 0;
  tagPDAnimObject neither{g, PDANIM_LEVEL_NEITHER};
  const tagPDRect none = g->GetCurDrawingRectXP(&neither, 1);
  EXPECT_FALSE(IsNotNullRect(&none));
}

TEST_F(GroupAccessTest, TextUnitsReachTheTextBoxOfAOneShapeGroup) {
  CPDShapeGroup* g = Group("a");
  EXPECT_TRUE(g->HasTextBox());
  long word = 5, character = 3, first = 0, last = 0;
  EXPECT_EQ(g->GetParagraphIndexByWordIndex(word), 1);
  EXPECT_EQ(word, 3);
  EXPECT_EQ(g->GetParagraphIndexByCharIndex(character), 0);
  g->GetCharIndicesByWordIndex(1, first, last);
  EXPECT_EQ(first, 4);
  EXPECT_EQ(last, 7);
  EXPECT_EQ(parts.Take(), (Log{"paragraph of word A", "paragraph of char A"}));
  // A group without items has no item 0 to take a text box from.
  CPDShapeGroup* plain = Group("");
  EXPECT_FALSE(plain->HasTextBox());
}

}  // namespace
