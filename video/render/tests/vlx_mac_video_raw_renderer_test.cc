/*
 * Checks the raw renderer from both sides: what it answers its caller, and what it passes to a
 * fake view that writes most messages into a log. The fixture installs the fake's maker before any
 * renderer is created, so a delivered sample runs through the real renderer and ends in the fake,
 * whose answers the tests choose or recognise. Samples count the references taken on them, which
 * shows when a picture is held and when it is dropped. The file-level pointers and flags are
 * shared by the fake, the maker and the tests, and are set afresh for each test, apart from the
 * view pointer, which the view maintains itself.
 */
#include "video/render/vlx_mac_video_raw_renderer.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "video/common/vlx_result.h"

namespace {

using platform::gfx::Rect;

// Everything the renderer says to its view, one line a message.
std::vector<std::string>* g_log = nullptr;
// What the fake's renderFrame returns; a test sets it to -1 to see a view's refusal come back out
// of DeliverImage.
int g_frame_result = 0;

class FakeRenderView;
// The view built last. Its constructor sets this and its destructor clears it, so null after a
// teardown proves that the view was destroyed and not merely detached.
FakeRenderView* g_view = nullptr;
// False makes the maker return null, which stands for a view that cannot be created.
bool g_make_view = true;

// A sample counting its references, with a fixed data window and format.
class CountedSample : public IVlxVideoSample {
 public:
  // A sample of length 0 still gets one byte of storage, so its data pointer is not null and a
  // refusal can come only from the length.
  CountedSample(int type, uint32_t width, uint32_t height, size_t length)
      : bytes_(length == 0 ? 1 : length), length_(length) {
    format_.type = type;
    format_.width = width;
    format_.height = height;
  }
  // The count starts at 0 and the test takes no reference itself, so refs is exactly what the
  // renderer holds. Release does not delete at 0, because the samples are locals of the tests.
  int32_t AddRef() override { return ++refs; }
  int32_t Release() override { return --refs; }
  int32_t QueryInterface(const _YWUUID&, void**) override { return VLX_E_NOINTERFACE; }
  int32_t GetSize(size_t* size) override { *size = bytes_.size(); return VLX_S_OK; }
  int32_t GetPointer(unsigned char** buffer) override { *buffer = bytes_.data(); return VLX_S_OK; }
  int32_t GetDataPointer(unsigned char** data) override {
    *data = null_data ? nullptr : bytes_.data();
    return VLX_S_OK;
  }
  int32_t GetDataLength(size_t* length) override { *length = length_; return VLX_S_OK; }
  int32_t GetVideoFormat(video_frame_struct_* format) override { *format = format_; return VLX_S_OK; }
  // The setters refuse, so the window and format stay as the constructor made them.
  int32_t SetDataPointer(unsigned char*) override { return VLX_E_FAIL; }
  int32_t SetDataLength(size_t) override { return VLX_E_FAIL; }
  int32_t SetVideoFormat(const video_frame_struct_*) override { return VLX_E_FAIL; }

  unsigned char* data() { return bytes_.data(); }
  // Atomic because the teardown test lets two threads add and release references at once.
  std::atomic<int> refs{0};
  bool null_data = false;

 private:
  std::vector<unsigned char> bytes_;
  size_t length_;
  video_frame_struct_ format_ = {};
};

CountedSample* g_previous = nullptr;  // the sample held before the delivery in flight

class FakeRenderView : public platform::ui::View, public VlxMacRenderView {
 public:
  explicit FakeRenderView(const Rect& frame) : View(frame) { g_view = this; }
  ~FakeRenderView() override {
    // Cleared only if it still names this view, so destroying an older view cannot wipe the
    // pointer to a newer one.
    if (g_view == this) g_view = nullptr;
  }

  int renderFrame_Length_Width_Height_ColorSpace(char* pixels, size_t length, int width, int height,
                                                 int colorSpace) override {
    ++frames;
    last_pixels = pixels;
    // The old picture must still be held while the view swaps it out.
    const int previous_refs = g_previous ? g_previous->refs.load() : -1;
    // The line ends in the reference count of the earlier sample as seen from inside the call:
    // "prev1" means it is still held, "prev-1" that the test named no earlier sample.
    Log("frame " + std::to_string(length) + " " + std::to_string(width) + "x" +
        std::to_string(height) + " cs" + std::to_string(colorSpace) + " prev" +
        std::to_string(previous_refs));
    return g_frame_result;
  }
  int clearFrame() override { return Log("clearFrame"), 0; }
  Rect translateRenderRect(VlxRenderRect) override { return {}; }
  int addPicture_withID_withRect(const platform::gfx::Image* picture, unsigned id,
                                 VlxRenderRect r) override {
    Log("addPicture " + std::string(picture ? "pic" : "nil") + " " + std::to_string(id) + " " +
        RectText(r));
    return picture ? 0 : -1;
  }
  int removePictureWithID(unsigned id) override { return Log("removePicture " + std::to_string(id)), 0; }
  int addText_withAttributes_withID_withRect(const std::string* text,
                                             const platform::ui::TextAttributes* attributes,
                                             unsigned id, VlxRenderRect r) override {
    Log("addText " + (text ? "'" + *text + "'" : std::string("nil")) + " " +
        (attributes ? "attrs" : "noattrs") + " " + std::to_string(id) + " " + RectText(r));
    return text && !text->empty() ? 0 : -1;
  }
  int removeTextWithID(unsigned id) override { return Log("removeText " + std::to_string(id)), 0; }
  int setRenderBackgroundColor(const platform::gfx::Color* color) override {
    Log(color ? "background " + std::to_string(color->g) : "background nil");
    return color ? 0 : -1;
  }
  int setAspectRadioMode(int mode) override { return Log("aspect " + std::to_string(mode)), 0; }
  // 7, 8 and 9 are arbitrary but distinct, so a result that is dropped or swapped between the
  // three calls shows up in the test.
  int lockRender() override { return Log("lock"), 7; }
  int unlockRender() override { return Log("unlock"), 8; }
  int reRender() override { return Log("reRender"), 9; }
  void cleanUp() override { Log("cleanUp"); }

  char* last_pixels = nullptr;
  std::atomic<int> frames{0};

 private:
  static std::string RectText(const VlxRenderRect& r) {
    char text[80];
    // %g drops trailing zeros, so 1.0f is logged as "1" and 0.25f as "0.25"; the expected lines
    // are written that way.
    snprintf(text, sizeof text, "%#x %g %g %g %g", r.flags, r.left, r.top, r.right, r.bottom);
    return text;
  }
  void Log(const std::string& line) {
    // With no log set the line is dropped, which lets views run on a second thread without
    // touching the vector.
    if (g_log) g_log->push_back(line);
  }
};

std::unique_ptr<platform::ui::View> MakeFake(VlxMacRenderType type, const Rect& frame) {
  // Returns before logging, so a failed creation leaves no "make" line.
  if (!g_make_view) return nullptr;
  if (g_log) g_log->push_back("make type" + std::to_string(type));
  return std::make_unique<FakeRenderView>(frame);
}

// The host already has one subview when the renderer is created, so the tests can see where the
// video view is put among the others.
class RawRendererTest : public testing::Test {
 protected:
  void SetUp() override {
    g_log = &log_;
    g_frame_result = 0;
    g_make_view = true;
    // An earlier test may have left this pointing at one of its locals, and the fake reads through
    // it on every frame.
    g_previous = nullptr;
    SetVlxRenderViewMaker(&MakeFake);
    host_.AddSubview(&other_);
  }
  void TearDown() override {
    // Released while the log is still attached, since the teardown makes the view write "cleanUp".
    // Tests that release the renderer themselves set the pointer to null first.
    if (renderer_) renderer_->Release();
    SetVlxRenderViewMaker(nullptr);
    g_log = nullptr;
  }
  void Create() {
    ASSERT_EQ(CreateVideoRenderer(&host_, &renderer_), VLX_S_OK);
    // Drops the "make" line, so that a test compares only what its own calls caused.
    log_.clear();
  }

  std::vector<std::string> log_;
  platform::ui::View host_{Rect(20, 30, 320, 240)};
  platform::ui::View other_{Rect(0, 0, 10, 10)};
  IVlxVideoRenderer* renderer_ = nullptr;
};

TEST_F(RawRendererTest, CreatingFillsTheHostBelowItsOtherSubviews) {
  // A marker address that is never dereferenced; finding it unchanged shows that a failed creation
  // does not write the out parameter.
  IVlxVideoRenderer* untouched = reinterpret_cast<IVlxVideoRenderer*>(0x1);
  g_make_view = false;
  EXPECT_EQ(CreateVideoRenderer(&host_, &untouched), VLX_E_FAIL);
  EXPECT_EQ(untouched, reinterpret_cast<IVlxVideoRenderer*>(0x1));
  EXPECT_EQ(host_.subviews().size(), 1u);
  EXPECT_EQ(CreateVideoRenderer(&host_, nullptr), VLX_E_INVALIDARG);
  g_make_view = true;

  ASSERT_EQ(CreateVideoRenderer(&host_, &renderer_), VLX_S_OK);
  EXPECT_EQ(log_, std::vector<std::string>{"make type1"});
  ASSERT_NE(g_view, nullptr);
  ASSERT_EQ(host_.subviews().size(), 2u);
  // The front of the list is the bottom of the stack, so other_ stays above the video.
  EXPECT_EQ(host_.subviews().front(), static_cast<platform::ui::View*>(g_view));
  // The host sits at (20, 30), but the view's frame is in the host's own coordinates and so starts
  // at (0, 0).
  EXPECT_EQ(g_view->frame(), Rect(0, 0, 320, 240));
  EXPECT_EQ(g_view->autoresizing_mask(), platform::ui::View::kFillSuperview);
  // One reference: a second AddRef makes two.
  EXPECT_EQ(renderer_->AddRef(), 2);
  EXPECT_EQ(renderer_->Release(), 1);

  renderer_->Release();
  // Set to null so that TearDown does not release it a second time.
  renderer_ = nullptr;
  EXPECT_EQ(g_view, nullptr);
  EXPECT_EQ(host_.subviews(), std::vector<platform::ui::View*>{&other_});
  EXPECT_EQ(log_.back(), "cleanUp");
}

TEST_F(RawRendererTest, InterfacesAnswered) {
  Create();
  void* as_renderer = nullptr;
  void* as_deliverer = nullptr;
  void* as_unknown = nullptr;
  // Starts non-null to show that a refused query writes null, unlike a failed CreateVideoRenderer,
  // which leaves its out parameter alone.
  void* other = reinterpret_cast<void*>(0x1);
  ASSERT_EQ(renderer_->QueryInterface(VLXIID_IVlxVideoRenderer, &as_renderer), VLX_S_OK);
  ASSERT_EQ(renderer_->QueryInterface(VLXIID_IVlxVideoDeliverer, &as_deliverer), VLX_S_OK);
  ASSERT_EQ(renderer_->QueryInterface(YWIID_IYwUnknown, &as_unknown), VLX_S_OK);
  EXPECT_EQ(as_renderer, renderer_);
  EXPECT_EQ(as_deliverer, renderer_);
  // Cast through the concrete class, because the expected address is that of its CYwUnknown base,
  // which need not equal the renderer interface's.
  EXPECT_EQ(as_unknown, static_cast<CYwUnknown*>(static_cast<CVlxMacVideoRawRenderer*>(renderer_)));
  EXPECT_EQ(renderer_->QueryInterface(VLXIID_IVlxVideoSample, &other), VLX_E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(renderer_->QueryInterface(VLXIID_IVlxVideoRenderer, nullptr), VLX_E_POINTER);
  // The creation's reference plus one for each of the three successful queries makes 4, so the
  // releases count 3, 2, 1. The two refused queries added nothing.
  EXPECT_EQ(renderer_->Release(), 3);
  EXPECT_EQ(renderer_->Release(), 2);
  EXPECT_EQ(renderer_->Release(), 1);
}

TEST_F(RawRendererTest, DeliveriesByPixelTypeAndLength) {
  struct Case {
    int type;
    size_t length;
    bool null_data;
    int view_result;
    int32_t result;
    const char* line;  // what the view hears; empty for nothing
  };
  // The pictures are 4 x 2, so YUY2 takes 4 * 2 * 2 = 16 bytes, the 24-bit types 24, I420 12 and
  // ARGB32 32. Among these types YUY2 alone is passed on with colour space 1, the others with 0.
  // The row with view result -1 expects that same value from DeliverImage.
  const Case cases[] = {
      {VlxYUY2, 16, false, 0, 0, "frame 16 4x2 cs1 prev-1"},
      {VlxRGB24, 24, false, 0, 0, "frame 24 4x2 cs0 prev-1"},
      {VlxI420, 12, false, 0, 0, "frame 12 4x2 cs0 prev-1"},
      {VlxBGR24, 24, false, 0, 0, "frame 24 4x2 cs0 prev-1"},
      {VlxARGB32, 32, false, 0, 0, "frame 32 4x2 cs0 prev-1"},
      {VlxRGB24, 24, false, -1, -1, "frame 24 4x2 cs0 prev-1"},
      {VlxRGB24, 0, false, 0, VLX_E_INVALIDARG, ""},
      {VlxRGB24, 24, true, 0, VLX_E_INVALIDARG, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "type " << k.type << " length " << k.length);
    Create();
    g_frame_result = k.view_result;
    CountedSample sample(k.type, 4, 2, k.length);
    sample.null_data = k.null_data;
    EXPECT_EQ(renderer_->DeliverImage(&sample), k.result);
    EXPECT_EQ(log_, k.line[0] ? std::vector<std::string>{k.line} : std::vector<std::string>{});
    // A refused picture is held all the same; one without data is not.
    EXPECT_EQ(sample.refs.load(), k.line[0] ? 1 : 0);
    if (k.line[0]) {
      // The view gets the sample's own buffer, not a copy, which is why the renderer has to go on
      // holding the sample.
      EXPECT_EQ(g_view->last_pixels, reinterpret_cast<char*>(sample.data()));
    }
    // Destroying the renderer drops the held sample. This has to happen inside the loop body,
    // before the local sample goes out of scope.
    renderer_->Release();
    renderer_ = nullptr;
    EXPECT_EQ(sample.refs.load(), 0);
  }
  Create();
  EXPECT_EQ(renderer_->DeliverImage(nullptr), VLX_E_INVALIDARG);
  EXPECT_TRUE(log_.empty());
}

TEST_F(RawRendererTest, TheNewestSampleIsHeldAndTheOldOneDroppedOnlyAfterTheHandOver) {
  Create();
  CountedSample first(VlxRGB24, 2, 2, 16);
  CountedSample second(VlxYUY2, 2, 2, 8);
  ASSERT_EQ(renderer_->DeliverImage(&first), 0);
  // Set after the first delivery, so that the fake reports first's count while second is being
  // handed over.
  g_previous = &first;
  ASSERT_EQ(renderer_->DeliverImage(&second), 0);
  EXPECT_EQ(log_.back(), "frame 8 2x2 cs1 prev1");  // first still held inside renderFrame
  EXPECT_EQ(first.refs.load(), 0);
  EXPECT_EQ(second.refs.load(), 1);

  // The zero-length sample leaves the held one where it is.
  CountedSample empty(VlxRGB24, 2, 2, 0);
  EXPECT_EQ(renderer_->DeliverImage(&empty), VLX_E_INVALIDARG);
  EXPECT_EQ(second.refs.load(), 1);

  log_.clear();
  EXPECT_EQ(renderer_->ClearStream(), 0);
  EXPECT_EQ(log_, std::vector<std::string>{"clearFrame"});
  // Clearing the stream drops the held sample as well as telling the view.
  EXPECT_EQ(second.refs.load(), 0);
}

TEST_F(RawRendererTest, AfterUninitDeliveriesAnswerOneAndTakeNoReference) {
  Create();
  // Uninit is called through the concrete class; it takes the view down while the renderer object
  // itself lives on.
  auto* raw = static_cast<CVlxMacVideoRawRenderer*>(renderer_);
  CountedSample held(VlxRGB24, 2, 2, 16);
  ASSERT_EQ(renderer_->DeliverImage(&held), 0);
  raw->Uninit();
  EXPECT_EQ(held.refs.load(), 0);
  EXPECT_EQ(log_.back(), "cleanUp");
  EXPECT_EQ(host_.subviews().size(), 1u);
  CountedSample late(VlxRGB24, 2, 2, 16);
  // With no view left the answer is 1, distinct from the view's own 0 and -1, and the sample is
  // not touched.
  EXPECT_EQ(renderer_->DeliverImage(&late), 1);
  EXPECT_EQ(late.refs.load(), 0);
  raw->Uninit();  // twice is harmless, and so is the destructor's
  // One "cleanUp" in the whole log shows that the second Uninit did not reach the view again.
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "cleanUp"), 1);

  // A renderer that never had a view answers like one that has lost it.
  CVlxMacVideoRawRenderer never_inited;
  EXPECT_EQ(never_inited.DeliverImage(&late), 1);
  EXPECT_EQ(late.refs.load(), 0);
}

// A delivering thread racing the teardown never reaches a view that is
// gone, and leaves no reference behind.
TEST_F(RawRendererTest, TeardownWhileAnotherThreadDelivers) {
  Create();
  // The log is a plain vector, and here the deliverer and this thread would both append to it.
  g_log = nullptr;
  auto* raw = static_cast<CVlxMacVideoRawRenderer*>(renderer_);
  CountedSample sample(VlxRGB24, 2, 2, 16);
  std::atomic<bool> go{false};
  std::thread deliverer([&] {
    while (!go) {
    }
    for (int i = 0; i < 2000; ++i) renderer_->DeliverImage(&sample);
  });
  // The wait below lets 50 frames through, so Uninit lands among running deliveries. It also ends
  // if the thread is done first, because the count has then reached 2000.
  go = true;
  while (g_view && g_view->frames < 50) std::this_thread::yield();
  raw->Uninit();
  // Joined before the checks, since a delivery still in flight could hold a reference, and before
  // TearDown releases the renderer the thread is using.
  deliverer.join();
  EXPECT_EQ(g_view, nullptr);
  EXPECT_EQ(sample.refs.load(), 0);
}

TEST_F(RawRendererTest, SettingsAndOverlaysAreForwarded) {
  Create();
  const platform::gfx::Image picture(2, 2);
  MMD_BMP_RENDER_STRUCT bmp = {&picture, {0x15, 0.25f, 0.5f, 0.75f, 1}};
  const platform::ui::TextAttributes attributes;
  const char bytes[] = "Hi there";
  // The length 2 cuts "Hi there" to "Hi". The structure carries no flags; the renderer adds 0x10
  // to the rectangle it sends.
  MMD_TEXT_RENDER_STRUCT text = {bytes, 2, &attributes, 0.1f, 0.2f, 0.3f, 0.4f};
  // The byte 0xff cannot occur in UTF-8. This text and the one with a negative length still reach
  // the view, as nil, and the view's -1 is the result.
  MMD_TEXT_RENDER_STRUCT not_utf8 = {"\xff\xfe", 2, &attributes, 0, 0, 1, 1};
  MMD_TEXT_RENDER_STRUCT bad_length = {bytes, -3, &attributes, 0, 0, 1, 1};
  const platform::gfx::Color green = {0, 0.5, 0, 1};
  auto* raw = static_cast<CVlxMacVideoRawRenderer*>(renderer_);
  VlxRendererAspectRatioMode mode = -1;

  EXPECT_EQ(renderer_->AddRenderPicture(3, &bmp), 0);
  // A null record is answered with 1 by the renderer itself, and the view hears nothing.
  EXPECT_EQ(renderer_->AddRenderPicture(3, nullptr), 1);
  EXPECT_EQ(renderer_->RemovePicture(3), 0);
  EXPECT_EQ(raw->AddRenderText(4, &text), 0);
  EXPECT_EQ(raw->AddRenderText(4, nullptr), 1);
  EXPECT_EQ(raw->AddRenderText(5, &not_utf8), -1);
  EXPECT_EQ(raw->AddRenderText(6, &bad_length), -1);
  EXPECT_EQ(raw->RemoveText(4), 0);
  EXPECT_EQ(renderer_->SetBKColor(const_cast<platform::gfx::Color*>(&green)), 0);
  EXPECT_EQ(renderer_->SetBKColor(nullptr), -1);
  // Mode 2 reaches the view as 0, yet the getter returns the 2 that was set; mode 1 is passed on
  // unchanged.
  EXPECT_EQ(renderer_->SetAspectRatioMode(2), 0);
  EXPECT_EQ(renderer_->GetAspectRatioMode(&mode), VLX_S_OK);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(renderer_->SetAspectRatioMode(1), 0);
  EXPECT_EQ(renderer_->GetAspectRatioMode(nullptr), VLX_E_INVALIDARG);
  EXPECT_EQ(renderer_->LockDraw(), 7);
  EXPECT_EQ(renderer_->UnlockDraw(), 8);
  EXPECT_EQ(renderer_->ReDraw(), 9);
  EXPECT_EQ(renderer_->GetRenderPictureDesc(3, &bmp), VLX_E_NOTIMPL);
  EXPECT_EQ(renderer_->GetRenderPictureDesc(0, nullptr), VLX_E_NOTIMPL);

  // Order matters as well as content. The null records, the mode getter and GetRenderPictureDesc
  // have no line here, because they are answered without the view.
  const std::vector<std::string> expected = {
      "addPicture pic 3 0x15 0.25 0.5 0.75 1",
      "removePicture 3",
      "addText 'Hi' attrs 4 0x10 0.1 0.2 0.3 0.4",
      "addText nil attrs 5 0x10 0 0 1 1",
      "addText nil attrs 6 0x10 0 0 1 1",
      "removeText 4",
      "background 0.500000",
      "background nil",
      "aspect 0",
      "aspect 1",
      "lock",
      "unlock",
      "reRender",
  };
  EXPECT_EQ(log_, expected);
}

}  // namespace
