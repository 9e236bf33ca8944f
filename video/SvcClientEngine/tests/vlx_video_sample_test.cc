// The pool's cases, on a ManualClock that is the process clock.
#include "video/SvcClientEngine/vlx_video_sample.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "video/SvcClientEngine/tests/vlx_test_support.h"

namespace {

using namespace std::chrono_literals;

// What a case gets from the fixture: advance moves the manual clock, and trace holds the lines
// logged since this case began.
struct Env {
  std::function<void(std::chrono::milliseconds)> advance;
  vlx_test::TraceLines* trace;
};

// The caller owns the one reference and releases it at the end of the case.
IVlxVideoSampleAllocator* NewAllocator(unsigned long alignment) {
  IVlxVideoSampleAllocator* allocator = nullptr;
  EXPECT_EQ(CreateVideoSampleAllocator(alignment, &allocator), VLX_S_OK);
  return allocator;
}

// Returns the concrete class so that cases can ask for GetAllocatedSize and Estimate. The caller
// owns the reference; releasing it puts the sample back on the free list.
CVlxVideoSample* Get(IVlxVideoSampleAllocator* allocator, size_t size) {
  IVlxVideoSample* sample = nullptr;
  EXPECT_EQ(allocator->GetSample(size, &sample), VLX_S_OK);
  return static_cast<CVlxVideoSample*>(sample);
}

size_t FreeCount(IVlxVideoSampleAllocator* allocator) {
  return static_cast<CVlxVideoSampleAllocator*>(allocator)->GetFreeCount();
}

// The allocator's count, read without changing it.
int32_t RefsOf(IVlxVideoSampleAllocator* allocator) {
  // Release returns the count after dropping, so the pair reports the count as it was. The extra
  // reference keeps it from reaching zero here.
  allocator->AddRef();
  return allocator->Release();
}

struct Case {
  // Shown through SCOPED_TRACE, so a failure inside the table names its case.
  const char* name;
  std::function<void(Env&)> run;
};

const Case kCases[] = {
    {"100 bytes at alignment 64 take 192, and 128 reuses them with spare 0",
     [](Env&) {
       IVlxVideoSampleAllocator* allocator = NewAllocator(64);
       CVlxVideoSample* first = Get(allocator, 100);
       // 192 is 100 plus 63 bytes of slack, 163, rounded up to a multiple of 64. A request for 128
       // comes to 191 and so to the same 192.
       EXPECT_EQ(first->GetAllocatedSize(), 192u);
       unsigned char* start = nullptr;
       ASSERT_EQ(first->GetPointer(&start), VLX_S_OK);
       // The slack lets the usable start move up to an aligned address inside the block.
       EXPECT_EQ(reinterpret_cast<uintptr_t>(start) % 64, 0u);
       size_t size = 0, length = 0;
       unsigned char* data = nullptr;
       first->GetSize(&size);
       first->GetDataLength(&length);
       first->GetDataPointer(&data);
       EXPECT_EQ(size, 100u);
       EXPECT_EQ(length, 100u);
       EXPECT_EQ(data, start);
       // The count reaches 0, but the object lives on in the free list, which is why it may still
       // be asked for an estimate below.
       EXPECT_EQ(first->Release(), 0);
       EXPECT_EQ(FreeCount(allocator), 1u);
       // The spare is what would be left over if this sample served the request; 0 is a perfect
       // fit.
       EXPECT_EQ(first->Estimate(128), 0);
       CVlxVideoSample* again = Get(allocator, 128);
       EXPECT_EQ(again, first);
       EXPECT_EQ(again->GetAllocatedSize(), 192u);
       EXPECT_EQ(FreeCount(allocator), 0u);
       again->Release();
       allocator->Release();
     }},
    {"with spares 50, 10 and 10 the first 10 is taken",
     [](Env&) {
       // Alignment 1 takes no slack: the spare is the size difference.
       IVlxVideoSampleAllocator* allocator = NewAllocator(1);
       // For the later request of 100 these blocks leave spares of 50, 10 and 10.
       CVlxVideoSample* fifty = Get(allocator, 150);
       CVlxVideoSample* tenA = Get(allocator, 110);
       CVlxVideoSample* tenB = Get(allocator, 110);
       // Most recently returned first: the list reads 50, 10a, 10b.
       tenB->Release();
       tenA->Release();
       fifty->Release();
       CVlxVideoSample* taken = Get(allocator, 100);
       // A later sample with an equal spare does not displace an earlier one, so the tie goes to
       // the one nearer the head.
       EXPECT_EQ(taken, tenA);
       EXPECT_EQ(taken->GetAllocatedSize(), 110u);
       EXPECT_EQ(FreeCount(allocator), 2u);
       taken->Release();
       allocator->Release();
     }},
    {"when every free sample is too small the smallest block is replaced",
     [](Env&) {
       IVlxVideoSampleAllocator* allocator = NewAllocator(1);
       // Returned in the order 50, 30, 40, the list reads 40, 30, 50. The smallest is neither
       // first nor last, so choosing by position would pick the wrong one.
       CVlxVideoSample* s50 = Get(allocator, 50);
       CVlxVideoSample* s30 = Get(allocator, 30);
       CVlxVideoSample* s40 = Get(allocator, 40);
       s50->Release();
       s30->Release();
       s40->Release();
       CVlxVideoSample* taken = Get(allocator, 100);
       EXPECT_EQ(taken, s30);
       // The object is reused with a new block of the requested size, while the other two keep
       // theirs.
       EXPECT_EQ(taken->GetAllocatedSize(), 100u);
       EXPECT_EQ(s50->GetAllocatedSize(), 50u);
       EXPECT_EQ(s40->GetAllocatedSize(), 40u);
       taken->Release();
       allocator->Release();
     }},
    {"a head sample returned twice only warns",
     [](Env& env) {
       IVlxVideoSampleAllocator* allocator = NewAllocator(64);
       CVlxVideoSample* sample = Get(allocator, 64);
       // One reference is the test's, the other belongs to the sample while it is out.
       EXPECT_EQ(RefsOf(allocator), 2) << "a handed-out sample holds its allocator";
       sample->Release();
       EXPECT_EQ(RefsOf(allocator), 1);
       // Returning it again must neither list it twice nor take a second reference from the
       // allocator; the checks below cover both.
       EXPECT_EQ(sample->Release(), 0);
       EXPECT_EQ(FreeCount(allocator), 1u);
       EXPECT_EQ(RefsOf(allocator), 1) << "a second return drops no reference it never took";
       const auto warnings = env.trace->Starting(
           "VLX Warning: CVlxVideoSampleAllocator::CVlxVideoSampleList::Add Sample is added repeatedly, pSample = ");
       EXPECT_EQ(warnings.size(), 1u);
       allocator->Release();
     }},
    {"a return 10.5 s old is trimmed, one 9 s old stays",
     [](Env& env) {
       IVlxVideoSampleAllocator* allocator = NewAllocator(64);
       CVlxVideoSample* old = Get(allocator, 64);
       CVlxVideoSample* young = Get(allocator, 64);
       // A third sample is needed because a return is what sets off a trim; giving it back at 10.5
       // s makes the pool look at the other two.
       CVlxVideoSample* trigger = Get(allocator, 64);
       old->Release();
       env.advance(1500ms);
       young->Release();  // 1.5 s after the last trim: no trim yet
       EXPECT_EQ(FreeCount(allocator), 2u);
       // The clock now stands at 10.5 s: old has been idle for all of it, young for 9 s.
       env.advance(9000ms);
       trigger->Release();
       EXPECT_EQ(FreeCount(allocator), 2u) << "the 10.5 s one is gone, the 9 s one and the returner stay";
       // The count cannot tell which sample went. Taking both back, most recently returned first,
       // shows that trigger and young are left.
       CVlxVideoSample* first = Get(allocator, 64);
       CVlxVideoSample* second = Get(allocator, 64);
       EXPECT_EQ(first, trigger);
       EXPECT_EQ(second, young);
       first->Release();
       second->Release();
       allocator->Release();
     }},
    {"one trim per 10 s, and an idle time of exactly 10 s stays",
     [](Env& env) {
       IVlxVideoSampleAllocator* allocator = NewAllocator(64);
       // The three are returned at 5 s, 10 s and 16 s to separate the two limits: how often the
       // pool trims, and how long a sample may lie idle.
       CVlxVideoSample* a = Get(allocator, 64);
       CVlxVideoSample* b = Get(allocator, 64);
       CVlxVideoSample* c = Get(allocator, 64);
       env.advance(5000ms);
       a->Release();  // 5 s
       env.advance(5000ms);
       b->Release();  // 10 s: a trim, a idle 5 s stays
       env.advance(6000ms);
       c->Release();  // 16 s: a idle 11 s, but the last trim was 6 s ago
       EXPECT_EQ(FreeCount(allocator), 3u);
       env.advance(4000ms);
       // Taking c and giving it back provides a return at 20 s, which is 10 s after the last trim.
       // The interval is met at exactly 10 s, whereas the idle time must exceed 10 s. The return
       // also starts c's idle time afresh.
       CVlxVideoSample* again = Get(allocator, 64);
       EXPECT_EQ(again, c);
       again->Release();  // 20 s: a (15 s) goes, b (exactly 10 s) stays
       EXPECT_EQ(FreeCount(allocator), 2u);
       CVlxVideoSample* first = Get(allocator, 64);
       CVlxVideoSample* second = Get(allocator, 64);
       EXPECT_EQ(first, c);
       EXPECT_EQ(second, b);
       first->Release();
       second->Release();
       allocator->Release();
     }},
    {"a free head returned again after 10.5 s is not freed under its returner",
     [](Env& env) {
       IVlxVideoSampleAllocator* allocator = NewAllocator(64);
       CVlxVideoSample* sample = Get(allocator, 64);
       sample->Release();
       env.advance(10500ms);
       // This second return is late enough to set off a trim, and the sample itself has been idle
       // for 10.5 s. Freeing it now would destroy the object whose Release is still running.
       sample->Release();
       EXPECT_EQ(FreeCount(allocator), 1u);
       EXPECT_EQ(env.trace->Starting("VLX Warning: CVlxVideoSampleAllocator::CVlxVideoSampleList::Add").size(), 1u);
       allocator->Release();
     }},
    {"SetDataPointer takes start + size and refuses one byte more",
     [](Env&) {
       IVlxVideoSampleAllocator* allocator = NewAllocator(64);
       CVlxVideoSample* sample = Get(allocator, 100);
       unsigned char* start = nullptr;
       sample->GetPointer(&start);
       // The end of the window is a valid position, as with one-past-the-end pointers in C++. The
       // limit is the requested 100, not the larger allocated block.
       EXPECT_EQ(sample->SetDataPointer(start + 100), VLX_S_OK);
       EXPECT_EQ(sample->SetDataPointer(start + 101), VLX_E_INVALIDARG);
       EXPECT_EQ(sample->SetDataPointer(start - 1), VLX_E_INVALIDARG);
       unsigned char* data = nullptr;
       sample->GetDataPointer(&data);
       EXPECT_EQ(data, start + 100) << "a refused pointer leaves the window";
       EXPECT_EQ(sample->SetDataLength(100), VLX_S_OK);
       // A length too large gives VLX_E_FAIL, while a pointer out of range gives VLX_E_INVALIDARG.
       EXPECT_EQ(sample->SetDataLength(101), VLX_E_FAIL);
       size_t length = 0;
       sample->GetDataLength(&length);
       EXPECT_EQ(length, 100u);
       EXPECT_EQ(sample->GetDataLength(nullptr), VLX_E_INVALIDARG);
       EXPECT_EQ(sample->GetVideoFormat(nullptr), VLX_E_INVALIDARG);
       sample->Release();
       allocator->Release();
     }},
    {"a format record is copied whole, and zero at first",
     [](Env&) {
       IVlxVideoSampleAllocator* allocator = NewAllocator(64);
       CVlxVideoSample* sample = Get(allocator, 16);
       video_frame_struct_ format{};
       // A value the sample never had, so reading 0 afterwards proves that the record was written.
       format.type = 99;
       sample->GetVideoFormat(&format);
       EXPECT_EQ(format.type, 0);
       const video_frame_struct_ in{VlxI420, 176, 144, 15.0f, 0x12345678u};
       EXPECT_EQ(sample->SetVideoFormat(&in), VLX_S_OK);
       video_frame_struct_ out{};
       sample->GetVideoFormat(&out);
       EXPECT_EQ(out.type, VlxI420);
       EXPECT_EQ(out.width, 176u);
       EXPECT_EQ(out.height, 144u);
       EXPECT_EQ(out.frame_rate, 15.0f);
       EXPECT_EQ(out.time_stamp, 0x12345678u);
       sample->Release();
       allocator->Release();
     }},
    {"a size that cannot be had gives VLX_E_CREATE and the sample goes home",
     [](Env&) {
       IVlxVideoSampleAllocator* allocator = NewAllocator(64);
       IVlxVideoSample* sample = nullptr;
       // Adding the alignment slack to this size would pass the end of size_t, so the request has
       // to fail rather than wrap to a small block.
       EXPECT_EQ(allocator->GetSample(SIZE_MAX - 8, &sample), VLX_E_CREATE);
       EXPECT_EQ(sample, nullptr);
       // The sample object made for the request is kept for reuse, and its reference on the
       // allocator is given back.
       EXPECT_EQ(FreeCount(allocator), 1u);
       EXPECT_EQ(RefsOf(allocator), 1);
       EXPECT_EQ(allocator->GetSample(16, nullptr), VLX_E_INVALIDARG);
       allocator->Release();
     }},
    {"interfaces of a sample and of the allocator",
     [](Env&) {
       IVlxVideoSampleAllocator* allocator = NewAllocator(64);
       CVlxVideoSample* sample = Get(allocator, 16);
       void* out = nullptr;
       EXPECT_EQ(sample->QueryInterface(VLXIID_IVlxVideoSample, &out), VLX_S_OK);
       EXPECT_EQ(out, static_cast<IVlxVideoSample*>(sample));
       // The query added a reference; dropping it leaves the one from Get.
       EXPECT_EQ(sample->Release(), 1);
       EXPECT_EQ(sample->QueryInterface(YWIID_IYwUnknown, &out), VLX_S_OK);
       EXPECT_EQ(sample->Release(), 1);
       // Any non-null value will do: it makes visible that a refused query clears the out pointer.
       out = &out;
       EXPECT_EQ(sample->QueryInterface(VLXIID_IVlxVideoDeliverer, &out), VLX_E_NOINTERFACE);
       EXPECT_EQ(out, nullptr);
       // A null out pointer gives VLX_E_POINTER here, unlike GetSample and the factory, which give
       // VLX_E_INVALIDARG.
       EXPECT_EQ(sample->QueryInterface(VLXIID_IVlxVideoSample, nullptr), VLX_E_POINTER);
       EXPECT_EQ(allocator->QueryInterface(VLXIID_IVlxVideoSampleAllocator, &out), VLX_S_OK);
       EXPECT_EQ(out, allocator);
       // Pairs with the successful query above. The refused query further down adds no reference
       // and so has no Release.
       allocator->Release();
       EXPECT_EQ(allocator->QueryInterface(YWIID_IYwUnknown, &out), VLX_S_OK);
       allocator->Release();
       EXPECT_EQ(allocator->QueryInterface(VLXIID_IVlxVideoSample, &out), VLX_E_NOINTERFACE);
       EXPECT_EQ(CreateVideoSampleAllocator(64, nullptr), VLX_E_INVALIDARG);
       sample->Release();
       allocator->Release();
     }},
    {"an allocator released first lives until its last sample comes home",
     [](Env&) {
       IVlxVideoSampleAllocator* allocator = NewAllocator(64);
       CVlxVideoSample* held = Get(allocator, 256);
       // The remaining reference is the one held by the sample, and it keeps the allocator alive.
       EXPECT_EQ(allocator->Release(), 1);
       unsigned char* data = nullptr;
       held->GetPointer(&data);
       data[255] = 7;  // still the sample's own memory
       EXPECT_EQ(held->Release(), 0);  // frees allocator and sample: ASan sees any later touch
     }},
};

// Supplies Advance, which moves the manual clock that the pool's trim times are measured on.
class VlxVideoSampleTest : public vlx_test::ManualTime {};

TEST_F(VlxVideoSampleTest, AllocatorCases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Declared per case, so warnings of an earlier case do not count towards the numbers expected
    // here.
    vlx_test::TraceLines trace;
    Env env{[this](std::chrono::milliseconds ms) { Advance(ms); }, &trace};
    c.run(env);
  }
}

}  // namespace
