/*
 * Sends numbered messages through the component callback, the way the engine reports to the UI,
 * and checks where each answer lands. A message carries two plain values and several pointers;
 * depending on its id it writes through data or result, moves the canvas, changes the tool or goes
 * on to the host sink. Answers are raw bytes of a fixed width, so the tests also check that the
 * bytes beyond them are left alone. The outcome depends on state as well: without a UI manager
 * nothing is written, and without a sink host messages have no effect.
 */
#include "documentshare/dvsrc/pd_component_callback.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "documentshare/pdui/tests/pdui_fixture.h"

namespace pdui_test {
namespace {

// Differs from the 0 and 1 that byte answers use, so even a written zero can be told from no
// write.
constexpr uint8_t kUntouched = 0x5A;

// Sixteen bytes for *data and four for *result, preset so a write shows.
struct Slots {
  Slots() {
    std::memset(data, kUntouched, sizeof data);
    std::memset(result, kUntouched, sizeof result);
  }
  uint8_t data[16];
  uint8_t result[4];
  // Copying the bytes out avoids reading a byte array through an int pointer, which would break
  // the alignment and aliasing rules.
  int32_t DataInt() const { int32_t v; std::memcpy(&v, data, 4); return v; }
  int32_t ResultInt() const { int32_t v; std::memcpy(&v, result, 4); return v; }
  bool DataUntouched() const { for (uint8_t b : data) if (b != kUntouched) return false; return true; }
  bool ResultUntouched() const { for (uint8_t b : result) if (b != kUntouched) return false; return true; }
};

// Names the buffer that a message answers through and how wide the answer is.
enum class Slot { kNone, kDataByte, kDataInt, kDataRect, kDataSize, kDataPointer, kResultInt, kResultByte };

struct Row {
  unsigned id;
  long value1;
  Slot slot;
  long expected;          // the byte or 32-bit value; for kDataRect: bottom * 10000 + right
  const char* stub;       // the stand-in that must have been called, or ""
};

// Each row is sent three times: with guarded buffers, with null pointers, and again after the
// teardown. A new message fits in as a row if its answer has one of the listed shapes.
TEST_F(PduiTest, CallbackTableMakesTheCallAndWritesTheSlot) {
  Start();
  Ui()->PDChangeThumbnailView();
  // Layout must run after the thumbnails are switched on, because 6002 reports a size that depends
  // on it.
  Container()->LayoutView();
  // Top, left, bottom, right: 650 high and 900 wide, which 6005 must report as cx 900 and cy 650.
  const ::Rect canvas{0, 0, 650, 900};
  Ui()->SetWbCanvasFrame(&canvas);
  const Row rows[] = {
      {6002, 0, Slot::kDataRect, 698 * 10000 + 798, ""},
      {6005, 0, Slot::kDataSize, 1000, ""},
      {6010, 0, Slot::kDataByte, 1, ""},
      {6014, 0, Slot::kDataByte, 1, ""},
      {6018, 0, Slot::kDataInt, -1, ""},
      {6024, 0, Slot::kDataPointer, 0, ""},
      {6027, 0, Slot::kDataByte, 1, ""},
      {6089, 0, Slot::kDataByte, 1, ""},
      {6094, 0, Slot::kResultInt, 1, ""},
      {6016, 12, Slot::kNone, 0, ""},
      {6025, 0, Slot::kNone, 0, ""},
      {6081, 1, Slot::kNone, 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    Slots s;
    PDComponentCallBack(row.id, row.value1, 0, s.data, nullptr, s.result, nullptr);
    switch (row.slot) {
      case Slot::kNone:
        EXPECT_TRUE(s.DataUntouched());
        EXPECT_TRUE(s.ResultUntouched());
        break;
      case Slot::kDataByte:
        EXPECT_EQ(s.data[0], row.expected);
        // The neighbouring byte shows that one byte was written, not a whole int; a caller may
        // have room for no more.
        EXPECT_EQ(s.data[1], kUntouched);
        EXPECT_TRUE(s.ResultUntouched());
        break;
      case Slot::kDataInt:
        EXPECT_EQ(s.DataInt(), row.expected);
        EXPECT_EQ(s.data[4], kUntouched);
        EXPECT_TRUE(s.ResultUntouched());
        break;
      case Slot::kDataRect: {
        ::Rect r;
        std::memcpy(&r, s.data, sizeof r);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.left, 0);
        // Packs both sides into one number: 698 high and 798 wide gives 6980798. This works while
        // right stays below 10000.
        EXPECT_EQ(r.bottom * 10000 + r.right, row.expected);
        // The rectangle takes eight bytes, two for each side, and the ninth must be untouched.
        EXPECT_EQ(s.data[8], kUntouched);
        break;
      }
      case Slot::kDataSize: {
        tagSIZE size;
        std::memcpy(&size, s.data, sizeof size);
        EXPECT_EQ(size.cx, 900);
        EXPECT_EQ(size.cy, 650);
        break;
      }
      case Slot::kDataPointer: {
        CPdCanvasView* p;
        // The message writes the canvas address itself into the buffer at full pointer width.
        std::memcpy(&p, s.data, sizeof p);
        EXPECT_EQ(p, Ui()->GetWbCanvas());
        break;
      }
      case Slot::kResultInt:
        EXPECT_EQ(s.ResultInt(), row.expected);
        EXPECT_TRUE(s.DataUntouched());
        break;
      case Slot::kResultByte:
        EXPECT_EQ(s.result[0], row.expected);
        EXPECT_EQ(s.result[1], kUntouched);
        EXPECT_TRUE(s.DataUntouched());
        break;
    }
    // The same message through null pointers writes nothing and still runs.
    PDComponentCallBack(row.id, row.value1, 0, nullptr, nullptr, nullptr, nullptr);
  }

  // Without a UI manager no slot is written.
  Bundle()->QVXUninitialze();
  // The second pass is meaningless while a UI manager is left, so the test stops here if the
  // teardown was put off.
  ASSERT_EQ(Ui(), nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    Slots s;
    PDComponentCallBack(row.id, row.value1, 0, s.data, nullptr, s.result, nullptr);
    EXPECT_TRUE(s.DataUntouched());
    EXPECT_TRUE(s.ResultUntouched());
  }
}

TEST_F(PduiTest, GeometryMessagesMoveTheCanvasAndScroll) {
  Start();
  ::Rect frame{0, 0, 1400, 1600};  // top, left, bottom, right
  // Top, left, bottom, right turn into origin and size: bottom 1400 becomes the height and right
  // 1600 the width. The canvas is enlarged first to leave room for the scroll that follows.
  PDComponentCallBack(6004, 0, 0, &frame, nullptr, nullptr, nullptr);
  EXPECT_EQ(Ui()->GetWbCanvas()->frame(), platform::gfx::Rect(0, 0, 1600, 1400));
  ::Point to{300, 200};  // v, h
  PDComponentCallBack(6007, 0, 0, &to, nullptr, nullptr, nullptr);
  ::Point origin{};
  PDComponentCallBack(6003, 0, 0, &origin, nullptr, nullptr, nullptr);
  // The point holds v before h, while the engine and the canvas take x first; the same position
  // therefore reads 300, 200 here and 200 300 in the engine's log.
  EXPECT_EQ(origin.v, 300);
  EXPECT_EQ(origin.h, 200);
  // The scroll went through the canvas's proposal hook to the engine.
  EXPECT_EQ(engine_->CallsNamed("OnWbViewScrollAdjust").back(), "OnWbViewScrollAdjust 200 300");
  EXPECT_EQ(Ui()->GetWbCanvas()->proposedVisibleRect().origin, (platform::gfx::Point{200, 300}));
  // 6017 moves the laser pointer; only (-1, -1) hides it.
  PDComponentCallBack(6017, -1, 5, nullptr, nullptr, nullptr, nullptr);
  // One coordinate of -1 is still a position, so the pointer stays visible.
  EXPECT_TRUE(Ui()->GetWbCanvas()->laserShown());
  EXPECT_EQ(Ui()->GetWbCanvas()->laserPoint(), (platform::gfx::Point{-1, 5}));
  PDComponentCallBack(6017, -1, -1, nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(Ui()->GetWbCanvas()->laserShown());
}

TEST_F(PduiTest, ForwardedMessagesReachTheSinkAfterTheSaveDialogCheck) {
  SinkFake sink;
  StartLive(&sink);
  sink.log.clear();
  PDComponentCallBack(6044, 7, 8, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(sink.log, std::vector<std::string>{"notify 6044 7 8"});

  // A zoom change re-sizes the open text entry.
  Container()->SetHidden(false);
  engine_->answers["GetRealZoomFactor"] = 10000;
  Ui()->PDSetCurrentTool(3);
  // The press opens the text entry whose font is measured next.
  Ui()->OnWbViewMouseDown(100, 200, 0);
  auto* text = dynamic_cast<CPDTextTool*>(Ui()->GetPDAnnoManage().CurrentTool());
  ASSERT_NE(text, nullptr);
  ASSERT_NE(text->TextView(), nullptr);
  EXPECT_EQ(text->TextView()->Font().size, 20);
  // Going from 10000 to 15000 is a factor of 1.5, so the font must grow from 20 to 30. Nothing
  // resizes the entry until message 1012 arrives, which is also passed on to the host.
  engine_->answers["GetRealZoomFactor"] = 15000;
  sink.log.clear();
  PDComponentCallBack(1012, 0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(sink.log, std::vector<std::string>{"notify 1012 0 0"});
  EXPECT_EQ(text->TextView()->Font().size, 30);
  // -1 means no tool; this ends the text tool before the document switch below.
  Ui()->PDSetCurrentTool(-1);

  // A document switch closes a stale save dialog before the host hears of it.
  PDComponentCallBack(1010, 42, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(sink.log.back(), "notify 1010 42 0");

  // Reset and restore the tool, each then reported as tool and colour.
  Ui()->PDSetCurrentTool(12);
  sink.log.clear();
  // The reset reports tool -1 but keeps colour 3, and 6091 brings back tool 12 as it was before
  // the reset.
  PDComponentCallBack(6026, 0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(sink.log, std::vector<std::string>{"notify 1013 -1 3"});
  PDComponentCallBack(6091, 0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(sink.log.back(), "notify 1013 12 3");

  // Media-streaming queries answer through *result only with a sink.
  int32_t answer = 0;
  PDComponentCallBack(1818, 0, 0, nullptr, nullptr, &answer, nullptr);
  EXPECT_EQ(answer, 18);
  PDComponentCallBack(1819, 0, 0, nullptr, nullptr, &answer, nullptr);
  EXPECT_EQ(answer, 19);
  PDComponentCallBack(1816, 0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(sink.log.back(), "1816");
  // The layout is a 32-bit 1, a 16-bit 2, two filler bytes and a 32-bit 3. The filler is not zero
  // on purpose: reading the middle field as 32 bits would give 0x5A5A0002 instead of 2.
  const uint8_t download[12] = {1, 0, 0, 0, 2, 0, 0x5A, 0x5A, 3, 0, 0, 0};
  PDComponentCallBack(1017, 9, reinterpret_cast<long>(download), nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(sink.log.back(), "download 9 1 2 3");
}

TEST_F(PduiTest, PlaybackHasNoSinkSoHostMessagesGoNowhere) {
  Start();
  // A preset that no answer uses, so that an unwanted write through result would show.
  int32_t answer = 77;
  PDComponentCallBack(1818, 0, 0, nullptr, nullptr, &answer, nullptr);
  EXPECT_EQ(answer, 77);
  PDComponentCallBack(6044, 0, 0, nullptr, nullptr, nullptr, nullptr);
  PDComponentCallBack(1502, 0, 0, nullptr, nullptr, nullptr, nullptr);
  // The tool manager is set up by hand with a null sink, so that the reset below has a tool to
  // remove and nobody to tell.
  Ui()->GetPDAnnoManage().InitToolManage(Ui()->GetWbCanvas(), nullptr, 0, 12, 0);
  Ui()->GetPDAnnoManage().OnSetCurrentTool(12);
  ASSERT_NE(Ui()->GetPDAnnoManage().CurrentTool(), nullptr);
  PDComponentCallBack(6026, 0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(Ui()->GetPDAnnoManage().CurrentTool(), nullptr);
  EXPECT_EQ(Ui()->GetPDAnnoManage().GetCurrentToolID(), -1);
}

TEST_F(PduiTest, LeavingFullScreenInThumbnailModeFollowsTheThumbnailCapability) {
  Start();
  Ui()->PDChangeThumbnailView();
  // The answer is keyed by call name and argument, so it applies to capability 15 alone.
  engine_->answers["GetMenuCapbility 15"] = 0;
  PDComponentCallBack(6029, 0, 0, nullptr, nullptr, nullptr, nullptr);
  // With the capability gone the viewer must drop out of thumbnail mode and tell the engine once.
  EXPECT_FALSE(Ui()->IsThumbnail());
  EXPECT_EQ(engine_->CallsNamed("NotifyUIViewState").size(), 1u);

  Ui()->PDChangeThumbnailView();
  engine_->answers["GetMenuCapbility 15"] = 1;
  engine_->answers["GetCurrentDocID"] = 5;
  // The first half has already logged a view state call, which would spoil the check for none.
  engine_->calls.clear();
  PDComponentCallBack(6029, 0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(Ui()->IsThumbnail());
  EXPECT_TRUE(engine_->CallsNamed("NotifyUIViewState").empty());
  // Staying in thumbnail mode, the viewer asks for the application type of the current document,
  // here 5.
  EXPECT_EQ(engine_->CallsNamed("GetDocAppType"), std::vector<std::string>{"GetDocAppType 5"});
}

}  // namespace
}  // namespace pdui_test
