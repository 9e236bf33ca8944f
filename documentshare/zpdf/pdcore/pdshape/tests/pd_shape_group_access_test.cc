// What effects reach through a group for an animated object: the group's
// own state for the whole group, else the shape of item 0 or its text box;
// colours over every shape in item order; text units only in a group of
// one shape.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/pdanim/pd_anim_object.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape.h"
#include "documentshare/zpdf/pdcore/pdshape/pd_shape_group.h"
#include "documentshare/zpdf/pdcore/pdformat/pd_text_box.h"
#include "documentshare/zpdf/pdcore/pdshape/tests/pd_shape_test_util.h"

namespace {

using pdshapetest::ShapeTest;
using Log = std::vector<std::string>;

tagPDColor* Colours(const std::string& name, uint32_t n, uint32_t& count) {
  auto* c = static_cast<tagPDColor*>(PDAllocMem(static_cast<long>(n * sizeof(tagPDColor))));
  for (uint32_t i = 0; i < n; ++i) c[i] = tagPDColor{static_cast<uint8_t>(name[0]), static_cast<uint8_t>(i), 0};
  count = n;
  return c;
}

// Logs what it took of a list: "reset NAME COUNT red...".
void Took(Log& log, const std::string& name, const tagPDColor* c, uint32_t count, uint32_t wants, uint32_t& used) {
  used = std::min(wants, count);
  std::string s = "reset " + name + " " + std::to_string(count);
  for (uint32_t i = 0; i < used; ++i) s += " " + std::to_string(c[i].red);
  log.push_back(s);
}

// A shape with one colour, named by a letter; every call is logged.
class LogShape : public CPDShape {
 public:
  LogShape(std::string name, Log* log) : m_name(std::move(name)), m_log(log) {}
  tagPDColor* GetCurColor(uint32_t& count, uint16_t, tagPDAnimObject*) override {
    m_log->push_back("colors " + m_name);
    return Colours(m_name, 1, count);
  }
  void ResetColor(tagPDColor* c, uint32_t count, uint32_t& used, uint16_t, tagPDAnimObject*) override {
    Took(*m_log, m_name, c, count, 1, used);
  }
  unsigned char GetAnimStatus(tagPDAnimObject*) override {
    m_log->push_back("status " + m_name);
    return 7;
  }
  void ResetOpacity(float, tagPDAnimObject*) override { m_log->push_back("opacity " + m_name); }
  void SetVisibility(unsigned char v, tagPDAnimObject*) override {
    m_log->push_back("visible " + m_name + " " + std::to_string(v));
  }
  tagPDRect GetCurDrawingRectXP(unsigned char withSkew) override {
    tagPDRect r = rect;
    if (withSkew != 0 && skew % 3600 != 0) r = RectSkewX(&r, static_cast<float>(skew) / 10.0f);
    return r;
  }
  tagPDRect rect{100, 50, 300, 150};
  int16_t skew = 0;

 private:
  std::string m_name;
  Log* m_log;
};

// The text boxes' side: two colours each, named by the box's letter.
class LogOps : public CPDTextBoxAnimOps {
 public:
  explicit LogOps(Log* log) : m_prev(&PDTextBoxAnimOps()), m_log(log) { PDSetTextBoxAnimOps(this); }
  ~LogOps() override { PDSetTextBoxAnimOps(m_prev); }
  tagPDColor* GetCurColor(CPDTextBox& b, uint32_t& count, uint16_t, tagPDAnimObject*) override {
    m_log->push_back("colors " + names[&b]);
    return Colours(names[&b], 2, count);
  }
  void ResetColor(CPDTextBox& b, tagPDColor* c, uint32_t count, uint32_t& used, uint16_t,
                  tagPDAnimObject*) override {
    Took(*m_log, names[&b], c, count, 2, used);
  }
  uint8_t GetAnimStatus(CPDTextBox& b, tagPDAnimObject*) override {
    m_log->push_back("status " + names[&b]);
    return 1;
  }
  void ResetOpacity(CPDTextBox& b, float, tagPDAnimObject*) override { m_log->push_back("opacity " + names[&b]); }
  void SetVisibility(CPDTextBox& b, uint8_t v, tagPDAnimObject*) override {
    m_log->push_back("visible " + names[&b] + " " + std::to_string(v));
  }
  tagPDRect GetCurDrawingRectXP(CPDTextBox&, tagPDAnimObject*, uint8_t withSkew) override {
    tagPDRect r = rect;
    if (withSkew != 0 && skew % 3600 != 0) r = RectSkewX(&r, static_cast<float>(skew) / 10.0f);
    return r;
  }
  std::map<CPDTextBox*, std::string> names;
  tagPDRect rect{100, 50, 300, 150};
  int16_t skew = 0;

 private:
  CPDTextBoxAnimOps* m_prev;
  Log* m_log;
};

class GroupAccessTest : public ShapeTest {
 protected:
  // Shapes named by the letters given, each with a text box named by the
  // letter in upper case; the record counts them.
  CPDShapeGroup* Group(const std::string& letters) {
    auto* g = new CPDShapeGroup;
    Add(g, PDOBJSET_SHAPE_GROUP);
    int i = 0;
    for (char letter : letters) {
      auto* box = new CPDTextBox;
      auto* s = static_cast<LogShape*>(
          AddShape(new LogShape(std::string(1, letter), &log), CPDShape::kNoID, CPDShape::kNoID, AddTextBox(1, box)));
      s->SetShapeSize(tagPDSize{200, 100});
      ops.names[box] = std::string(1, static_cast<char>(letter - 'a' + 'A'));
      g->AddShapeItem(new tagPDShapeItem{100 + 300 * i++, 50, s});
      shapes.push_back(s);
    }
    g->SetShapeNum(static_cast<unsigned char>(letters.size()));
    return g;
  }
  Log Take() {
    Log out;
    out.swap(log);
    return out;
  }

  Log log;
  LogOps ops{&log};
  std::vector<LogShape*> shapes;
};

TEST_F(GroupAccessTest, GroupOfTwoShapesHasNoTextUnitsAndNoTextColours) {
  CPDShapeGroup* g = Group("ab");
  EXPECT_EQ(g->GetWordCount(), 0);
  EXPECT_EQ(g->GetCharacterCount(), 0);
  EXPECT_EQ(g->GetWordCountAtParagraph(0), 0);
  EXPECT_EQ(g->GetCharacterCountAtParagraph(0), 0);
  EXPECT_EQ(g->InitializeTextXP(-1, 2), 0);
  long word = 9, character = 9, first = 9, last = 9;
  EXPECT_EQ(g->GetParagraphIndexByWordIndex(word), -1);
  EXPECT_EQ(g->GetParagraphIndexByCharIndex(character), -1);
  g->GetCharIndicesByWordIndex(1, first, last);
  g->GetCharIndexInParagraphByCharIndex(character);
  g->GetCharIndicesByWordIndexInParagraph(0, 1, first, last);
  EXPECT_EQ(word + character + first + last, 36);
  EXPECT_TRUE(Take().empty());

  // Colours with the single-shape bit: nothing read, nothing given, and
  // the count left as it was.
  uint32_t count = 77;
  EXPECT_EQ(g->GetCurColor(count, 0x400, nullptr), nullptr);
  EXPECT_EQ(count, 77u);
  tagPDColor some[4] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
  g->ResetColor(some, 4, 0x403, nullptr);
  EXPECT_TRUE(Take().empty());

  // Other selectors reach both shapes and their text, in item order.
  tagPDColor* colours = g->GetCurColor(count, 63, nullptr);
  ASSERT_NE(colours, nullptr);
  EXPECT_EQ(count, 6u);
  EXPECT_EQ(Take(), (Log{"colors a", "colors A", "colors b", "colors B"}));
  const std::vector<int> reds{'a', 'A', 'A', 'b', 'B', 'B'};
  for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(colours[i].red, reds[i]) << i;
  // Given back, each part starts after what the parts before it took and
  // gets only what is left.
  g->ResetColor(colours, count, 63, nullptr);
  EXPECT_EQ(Take(), (Log{"reset a 6 97", "reset A 5 65 65", "reset b 3 98", "reset B 2 66 66"}));
  g->ResetColor(colours, 4, 63, nullptr);
  EXPECT_EQ(Take(), (Log{"reset a 4 97", "reset A 3 65 65", "reset b 1 98"}));
  PDFreeMem(colours);
}

// Every shape is read, but colours go back only up to the first shape
// made as a picture: the walk ends there, so a shape after it (c) keeps
// its colours too.
TEST_F(GroupAccessTest, ColoursAreGivenBackOnlyUpToTheFirstShapeMadeAsAPicture) {
  const struct {
    const char* letters;
    uint32_t count;
    Log read, reset;
  } cases[] = {
      {"ab", 6, {"colors a", "colors A", "colors b", "colors B"}, {"reset a 6 97", "reset A 5 65 65"}},
      {"abc", 9, {"colors a", "colors A", "colors b", "colors B", "colors c", "colors C"},
       {"reset a 9 97", "reset A 8 65 65"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letters);
    shapes.clear();
    CPDShapeGroup* g = Group(c.letters);
    shapes[1]->SetShapeFlag(static_cast<unsigned char>(shapes[1]->GetShapeFlag() | CPDShape::kFlagWasPicture));
    uint32_t count = 0;
    tagPDColor* colours = g->GetCurColor(count, 63, nullptr);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(Take(), c.read);
    g->ResetColor(colours, count, 63, nullptr);
    EXPECT_EQ(Take(), c.reset);
    PDFreeMem(colours);
  }
}

TEST_F(GroupAccessTest, ObjectDecidesWhichPartIsReached) {
  CPDShapeGroup* g = Group("a");
  struct Case {
    int32_t level;
    unsigned char status;
    Log reached;
  };
  // The shape alone: item 0's shape; all text or a paragraph: its text
  // box; neither: nothing.
  const Case cases[] = {
      {PDANIM_LEVEL_SHAPE, 2, {"status a", "opacity a", "visible a 0"}},
      {PDANIM_LEVEL_ALL_TEXT, 0, {"status A", "opacity A", "visible A 0"}},
      {0, 0, {"status A", "opacity A", "visible A 0"}},
      {PDANIM_LEVEL_NEITHER, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    tagPDAnimObject o{g, c.level};
    EXPECT_EQ(g->GetAnimStatus(2, &o), c.status);
    g->ResetOpacity(0.5f, &o);
    g->SetVisibility(0, &o);
    EXPECT_EQ(Take(), c.reached);
  }
  // The whole group keeps its own status bits; opacity 1.0 clears bit 2.
  tagPDAnimObject whole{g, PDANIM_LEVEL_WHOLE};
  for (tagPDAnimObject* w : {static_cast<tagPDAnimObject*>(nullptr), &whole}) {
    g->ResetOpacity(0.5f, w);
    EXPECT_EQ(g->GetAnimStatus(7, w), PDANIM_STATUS_OPACITY);
    EXPECT_EQ(g->GetOpacity(w), 0.5f);
    g->ResetOpacity(1.0f, w);
    EXPECT_EQ(g->GetAnimStatus(7, w), 0);
    g->SetAnimStatus(5, 1, w);
    EXPECT_EQ(g->GetAnimStatus(4, w), 4);
    g->SetAnimStatus(7, 0, w);
    EXPECT_EQ(g->GetAnimStatus(7, w), 0);
    EXPECT_TRUE(Take().empty());
  }
  // The whole object's visibility reaches every shape and text.
  g->SetVisibility(1, nullptr);
  EXPECT_EQ(Take(), (Log{"visible a 1", "visible A 1"}));
}

TEST_F(GroupAccessTest, DrawingRectangleOfAnObjectIsWidenedByItsSkew) {
  CPDShapeGroup* g = Group("a");
  const tagPDRect plain{100, 50, 300, 150};
  const tagPDRect skewed = RectSkewX(&plain, 15.0f);
  ASSERT_GT(skewed.right, plain.right);
  struct Case {
    int16_t skew;
    unsigned char withSkew;
    tagPDRect want;
  };
  const Case cases[] = {{0, 1, plain}, {3600, 1, plain}, {150, 1, skewed}, {150, 0, plain}};
  tagPDAnimObject whole{g, PDANIM_LEVEL_WHOLE};
  for (int32_t level : {PDANIM_LEVEL_WHOLE, PDANIM_LEVEL_SHAPE, PDANIM_LEVEL_ALL_TEXT}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(level) + " " + std::to_string(c.skew));
      tagPDAnimObject o{g, level};
      // Each level's skew is its own part's.
      g->ResetSkew(level == PDANIM_LEVEL_WHOLE ? c.skew : 0, 0, &whole);
      shapes[0]->skew = level == PDANIM_LEVEL_SHAPE ? c.skew : 0;
      ops.skew = level == PDANIM_LEVEL_ALL_TEXT ? c.skew : 0;
      const tagPDRect r = g->GetCurDrawingRectXP(&o, c.withSkew);
      EXPECT_TRUE(RectEqual(&r, &c.want)) << r.left << " " << r.top << " " << r.right << " " << r.bottom;
    }
  }
  tagPDAnimObject neither{g, PDANIM_LEVEL_NEITHER};
  const tagPDRect none = g->GetCurDrawingRectXP(&neither, 1);
  EXPECT_FALSE(IsNotNullRect(&none));
}

TEST_F(GroupAccessTest, HasTextBoxWhenAnyShapeHasOne) {
  EXPECT_TRUE(Group("a")->HasTextBox());
  EXPECT_FALSE(Group("")->HasTextBox());
  CPDShapeGroup* g = AddGroup({AddShape(new CPDShape, CPDShape::kNoID, CPDShape::kNoID)});
  EXPECT_FALSE(g->HasTextBox());
}

}  // namespace
