// The kit's small cases, one row each.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <string>
#include <time.h>

#include "video/common/vlx_clock.h"
#include "video/common/vlx_mem.h"
#include "video/common/vlx_module.h"
#include "video/common/vlx_task_base.h"
#include "video/common/vlx_trace.h"
#include "video/common/vlx_unknown.h"

namespace {

// Reports its destruction through a counter owned by the test, which can still be read after the
// object has deleted itself.
class Counted : public CYwUnknown {
 public:
  explicit Counted(int* destroyed, bool touch_in_destructor = false)
      : destroyed_(destroyed), touch_(touch_in_destructor) {}
  ~Counted() override {
    if (touch_) {
      // The expected 2 means that the count stands at 1 while the destructor runs. If it stood at
      // 0, this pair would go to 1 and back to 0, and that Release would start a second deletion.
      EXPECT_EQ(AddRef(), 2);
      EXPECT_EQ(Release(), 1);
    }
    ++*destroyed_;
  }

 private:
  int* destroyed_;
  bool touch_;
};

// A mutex whose Lock fails, counting unlocks.
struct FailingMutex {
  // Stays at 0 unless someone unlocks a mutex that was never locked.
  int unlocks = 0;
  int32_t Lock() { return VLX_E_FAIL; }
  int32_t UnLock() {
    ++unlocks;
    return VLX_S_OK;
  }
};

std::string Hex(const _YWUUID& id) {
  std::string s;
  char b[4];
  for (uint8_t o : id.data) {
    std::snprintf(b, sizeof b, "%02X", o);
    s += b;
  }
  return s;
}

// Folds a failure into the returned text, so a row can expect a path or an error code with the
// same string comparison.
std::string Folder(const char* image) {
  char out[256];
  const int rv = GetModuleFolderOfImage(image, out, sizeof out);
  return rv == 0 ? std::string(out) : "error " + std::to_string(rv);
}

std::string Parts(const VLX_::CCmTimeValue& v) {
  return std::to_string(v.GetSec()) + "," + std::to_string(v.GetUsec());
}

// The parts are printed without padding and each with its own sign, so a negative time shows which
// parts carry the minus.
std::string Ticks(long long us) {
  const vlx_tick_type t(us);
  char b[64];
  std::snprintf(b, sizeof b, "%d:%d:%d.%d.%d", t.hour, t.minute, t.second, t.millisecond, t.microsecond);
  return b;
}

std::string Calendar(const char* zone, long long us) {
  const char* old = getenv("TZ");
  // Copied before setenv, which may invalidate the string that getenv returned.
  const std::string saved = old ? old : "";
  setenv("TZ", zone, 1);
  tzset();
  // Must be built between the two tzset calls, since the breakdown depends on the process-wide
  // zone. The old zone is restored before anything is formatted, so other tests do not inherit it.
  const vlx_time_type t(us);
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  char b[96];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d.%03d.%03d wd%d yd%d", t.year, t.month, t.day, t.hour,
                t.minute, t.second, t.millisecond, t.microsecond, t.weekday, t.yearday);
  return b;
}

struct Case {
  const char* name;
  // Returns void because the ASSERT macros need that. A failed ASSERT leaves only its own row, and
  // the table goes on to the next one.
  std::function<void()> check;
};

const Case kCases[] = {
    {"QueryInterface with a null out pointer",
     [] {
       int destroyed = 0;
       auto* o = new Counted(&destroyed);
       // A new object starts with a count of 0, so this first reference is the test's own. The
       // object deletes itself when Release reaches 0, so there is no delete here.
       o->AddRef();
       EXPECT_EQ(o->QueryInterface(YWIID_IYwUnknown, nullptr), VLX_E_POINTER);
       EXPECT_EQ(o->QueryInterface(VLXIID_IVlxEngine, nullptr), VLX_E_POINTER);
       // A non-null mark, so the null found after the refusal must have been written by
       // QueryInterface.
       void* out = reinterpret_cast<void*>(1);
       EXPECT_EQ(o->QueryInterface(VLXIID_IVlxEngine, &out), VLX_E_NOINTERFACE);
       EXPECT_EQ(out, nullptr);
       EXPECT_EQ(o->QueryInterface(YWIID_IYwUnknown, &out), VLX_S_OK);
       EXPECT_EQ(out, static_cast<IYwUnknown*>(o));
       EXPECT_EQ(o->Release(), 1);  // the one QueryInterface added
       EXPECT_EQ(o->Release(), 0);
       EXPECT_EQ(destroyed, 1);
       EXPECT_EQ(GetInterface(o, nullptr), VLX_E_POINTER);
     }},
    {"a destructor that calls AddRef and Release runs once",
     [] {
       int destroyed = 0;
       auto* o = new Counted(&destroyed, true);
       EXPECT_EQ(o->AddRef(), 1);
       EXPECT_EQ(o->AddRef(), 2);
       EXPECT_EQ(o->Release(), 1);
       EXPECT_EQ(destroyed, 0);
       EXPECT_EQ(o->Release(), 0);
       EXPECT_EQ(destroyed, 1);
     }},
    {"a guard whose lock failed does not unlock",
     [] {
       FailingMutex m;
       {
         CVlxMutexGuardT<FailingMutex> guard(m);
         // The guard remembers that its Lock failed: an explicit UnLock succeeds without reaching
         // the mutex, and so does the destructor at the end of the scope.
         EXPECT_EQ(guard.UnLock(), VLX_S_OK);
       }
       EXPECT_EQ(m.unlocks, 0);
       CVlxMutex real;
       {
         CVlxMutexGuardT<CVlxMutex> outer(real);
         CVlxMutexGuardT<CVlxMutex> inner(real);  // recursive
         EXPECT_EQ(real.TryLock(), VLX_S_OK);
         EXPECT_EQ(real.UnLock(), VLX_S_OK);
       }
       EXPECT_EQ(real.TryLock(), VLX_S_OK);
       EXPECT_EQ(real.UnLock(), VLX_S_OK);
     }},
    {"GetAlignedSize",
     [] {
       // Rounds up to the next multiple: 100 becomes 7 x 16 = 112, and 112 stays. Alignments 0 and
       // 1 mean no rounding, so 0 must not end up as a divisor or a mask.
       EXPECT_EQ(GetAlignedSize(100, 16), 112u);
       EXPECT_EQ(GetAlignedSize(112, 16), 112u);
       EXPECT_EQ(GetAlignedSize(100, 1), 100u);
       EXPECT_EQ(GetAlignedSize(100, 0), 100u);
       EXPECT_EQ(CorrectAlignedMemPointer(reinterpret_cast<void*>(0x1001), 16),
                 reinterpret_cast<void*>(0x1010));
     }},
    {"a heap block of alignment 16",
     [] {
       CVlxHeapMem mem(16);
       ASSERT_TRUE(mem.Allocate(100));
       // 100 is rounded up to 112, and 16 octets of slack are added so that an aligned start can
       // be found wherever the raw block begins.
       EXPECT_EQ(mem.GetAllocatedSize(), 128u);
       EXPECT_EQ(reinterpret_cast<uintptr_t>(mem.GetData()) % 16, 0u);
       EXPECT_GE(static_cast<char*>(mem.GetData()), static_cast<char*>(mem.GetRaw()));
       EXPECT_LE(static_cast<char*>(mem.GetData()) + 100, static_cast<char*>(mem.GetRaw()) + 128);
       EXPECT_EQ(mem.Estimate(100), 0);
       EXPECT_EQ(mem.Estimate(101), 0);
       // Estimate compares the rounded request with the usable 112 octets: 101 also rounds to 112
       // and leaves 0, while 113 rounds to 128 and gives 112 - 128 = -16. A negative result means
       // the block is too small.
       EXPECT_EQ(mem.Estimate(113), -16);
       void* raw = mem.GetRaw();
       static_cast<char*>(mem.GetData())[0] = 'k';
       // A smaller size reuses the block: the raw pointer and the contents stay and only the data
       // size changes. Growing to 200 below needs a new size of 16 + 208.
       ASSERT_TRUE(mem.Reallocate(80));
       EXPECT_EQ(mem.GetRaw(), raw);
       EXPECT_EQ(mem.GetDataSize(), 80u);
       EXPECT_EQ(static_cast<char*>(mem.GetData())[0], 'k');
       ASSERT_TRUE(mem.Reallocate(200));
       EXPECT_EQ(mem.GetAllocatedSize(), 16u + 208u);
       EXPECT_EQ(mem.GetDataSize(), 200u);
       mem.Free();
       EXPECT_EQ(mem.GetRaw(), nullptr);
       EXPECT_EQ(mem.GetAllocatedSize(), 0u);
     }},
    {"alignments 0 and 1 take no slack",
     [] {
       for (size_t a : {0u, 1u}) {
         CVlxHeapMem mem(a);
         ASSERT_TRUE(mem.Allocate(100));
         EXPECT_EQ(mem.GetAllocatedSize(), 100u);
         EXPECT_EQ(mem.GetData(), mem.GetRaw());
       }
     }},
    {"a size that would wrap round is refused",
     [] {
       CVlxHeapMem mem(16);
       // Rounding this up to a multiple of 16 would wrap to 0, and with the slack added a 16-octet
       // block would seem to be enough. The request must fail before any allocation, and Estimate
       // must report it as not fitting.
       EXPECT_FALSE(mem.Allocate(SIZE_MAX - 8));
       EXPECT_EQ(mem.GetRaw(), nullptr);
       EXPECT_EQ(mem.GetDataSize(), 0u);
       EXPECT_LT(mem.Estimate(SIZE_MAX - 8), 0);
     }},
    {"interface identifiers",
     [] {
       EXPECT_EQ(Hex(YWIID_IYwUnknown), "00000000197810250123456789ABCDEF");
       EXPECT_EQ(Hex(VLXIID_IVlxVideoDeliverer), "308D1D13D6109F45A9569BF682932B08");
       EXPECT_EQ(Hex(VLXIID_IVlxNetworkProber), "8652D581BE958443B1C4928D2CF74A5B");
       // These two names differ only in their suffix, but QueryInterface goes by the identifier,
       // so the values must differ.
       EXPECT_FALSE(VLXIID_IVlxVideoListenChannel == VLXIID_IVlxVideoListenChannel_Internal);
     }},
    {"vlx_engine_swap",
     [] {
       uint8_t four[] = {1, 2, 3, 4};
       vlx_engine_swap(four, 4);
       EXPECT_EQ(std::string(four, four + 4), std::string("\4\3\2\1", 4));
       // An odd length leaves the middle octet where it is.
       uint8_t three[] = {1, 2, 3};
       vlx_engine_swap(three, 3);
       EXPECT_EQ(std::string(three, three + 3), std::string("\3\2\1", 3));
       uint8_t one[] = {1};
       vlx_engine_swap(one, 1);
       EXPECT_EQ(one[0], 1);
       EXPECT_EQ(VlxStrLength(nullptr), 0);
       EXPECT_EQ(VlxStrLength("abc"), 3);
     }},
    {"the module folder",
     [] {
       // A file without an extension is taken to sit inside a framework, so four components are
       // removed: the binary, A, Versions and the framework folder. A name with an extension, as
       // in the next row, loses only itself.
       EXPECT_EQ(Folder("/Applications/P.app/Contents/Frameworks/vlxclientorvik.framework/Versions/A/vlxclientorvik"),
                 "/Applications/P.app/Contents/Frameworks/");
       EXPECT_EQ(Folder("/usr/lib/plugin.dylib"), "/usr/lib/");
       // Three components are too few to remove four, which gives -2. The five of the next path
       // leave /a/.
       EXPECT_EQ(Folder("/a/b/c"), "error -2");
       EXPECT_EQ(Folder("/a/b/c/d/e"), "/a/");
       char small[4];
       EXPECT_EQ(GetModuleFolderOfImage("/usr/lib/x.so", small, sizeof small), -1);
       // The buffer was not initialised, so the terminator must come from the failed call; the
       // caller can still treat it as an empty string.
       EXPECT_EQ(small[0], '\0');
       EXPECT_EQ(GetModuleFolderOfImage("/x.so", nullptr, 8), -1);
     }},
    {"Normalize",
     [] {
       const struct {
         int32_t sec, usec;
         // Whole seconds move out of the microseconds, and then the two signs are made to agree: 2
         // s - 300,000 us becomes 1 s + 700,000 us, and -2 s + 300,000 us becomes -1 s - 700,000
         // us. With zero seconds, a negative remainder stays as it is.
         const char* expected;
       } rows[] = {{1, 2500000, "3,500000"}, {-1, -2500000, "-3,-500000"}, {2, -300000, "1,700000"},
                   {-2, 300000, "-1,-700000"}, {0, -5, "0,-5"}, {0, 999999, "0,999999"}};
       for (const auto& r : rows) {
         VLX_::CCmTimeValue v(r.sec, r.usec);
         v.Normalize();
         EXPECT_EQ(Parts(v), r.expected) << r.sec << "," << r.usec;
       }
       EXPECT_EQ(Parts(VLX_::CCmTimeValue(1, 600000) + VLX_::CCmTimeValue(0, 500000)), "2,100000");
       EXPECT_EQ(Parts(VLX_::CCmTimeValue(1, 0) - VLX_::CCmTimeValue(0, 1)), "0,999999");
       EXPECT_TRUE(VLX_::CCmTimeValue(1, 0) > VLX_::CCmTimeValue(0, 999999));
       EXPECT_TRUE(VLX_::CCmTimeValue::s_tvZero < VLX_::CCmTimeValue::s_tvMax);
     }},
    {"tick breakdowns",
     [] {
       EXPECT_EQ(Ticks(3723004005LL), "1:2:3.4.5");
       // 90,000 seconds are 25 hours: the hours do not wrap into days.
       EXPECT_EQ(Ticks(90000000000LL), "25:0:0.0.0");
       // Division truncates toward zero, so -1500 us splits into -1 ms and -500 us, and not into
       // -2 ms and +500 us.
       EXPECT_EQ(Ticks(-1500), "0:0:0.-1.-500");
       EXPECT_EQ(Ticks(-3723004005LL), "-1:-2:-3.-4.-5");
     }},
    {"calendar of the epoch in a fixed zone",
     [] {
       EXPECT_EQ(Calendar("UTC0", 0), "1970-01-01 00:00:00.000.000 wd4 yd0");
       // In POSIX notation EST5 lies five hours west of UTC, so the epoch falls on the previous
       // evening. Weekdays count from Sunday as 0 and days of the year from 0, which makes 31
       // December day 364.
       EXPECT_EQ(Calendar("EST5", 0), "1969-12-31 19:00:00.000.000 wd3 yd364");
       // January and February 1970 have 31 + 28 = 59 days, so day 59 is 1 March. The weekday is (4
       // + 59) mod 7 = 0, a Sunday.
       EXPECT_EQ(Calendar("UTC0", 86400000000LL * 59 + 3723004005LL), "1970-03-01 01:02:03.004.005 wd0 yd59");
     }},
};

TEST(VlxKitCasesTest, Table) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    c.check();
  }
}

TEST(VlxModuleTest, TheCurrentModuleFolderHoldsThisProgram) {
  char folder[1024];
  ASSERT_EQ(GetCurrentModulePath(folder, sizeof folder), 0);
  char self[1024] = {};
  // readlink does not terminate its result. The zeroed array and the one octet held back do that.
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  // The test program has no extension: four components up.
  std::string expected = self;
  // Each step cuts the last component together with its slash, so the final slash is added back in
  // the comparison. The program must lie at least four components deep, or rfind finds nothing to
  // cut at.
  for (int i = 0; i < 4; ++i) expected.resize(expected.rfind('/'));
  EXPECT_EQ(std::string(folder), expected + "/");
  EXPECT_EQ(GetCurrentModulePath(folder, 0), -1);
}

}  // namespace
