// The copies decide overlap arithmetically and copy in blocks; these tests
// hold them to the character-by-character walk they must be equivalent to,
// over every small arrangement of two strings inside one buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "documentshare/kqutil/safe_lib/safe_lib.h"

namespace {

// The constraint handler is a plain function, so its reports land in this file-level list. Same
// clears it before each real call, which makes its size the number of reports from that one call.
std::vector<std::string> g_msgs;
void Capture(const char* msg, void*, errno_t) { g_msgs.push_back(msg); }

// The expected result of a walk: the code, and the single report that goes with it. Same derives
// the expected number of reports from msg, zero when it is empty and one otherwise.
struct Outcome {
  errno_t code;
  std::string msg;  // empty: no report
};

// Compares addresses as integers, because < on pointers into different objects has no specified
// result. Equal addresses give false, so dest == src takes the "source meets dest" branch and
// fails on the first step.
template <class C>
bool Below(const C* a, const C* b) {
  return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
}

// The walk of strcpy_s / strncpy_s / wcsncpy_s after the argument checks.
// `has_slen` makes slen count; a terminator is written after slen characters.
template <class C>
Outcome WalkCopy(C* dest, size_t dmax, const C* src, bool has_slen, size_t slen,
                 const std::string& prefix) {
  // Precondition: dmax is at least 1 and both pointers are non-null. With dmax 0 the loop would be
  // skipped and the final store would still write to dest.
  C* d = dest;
  const C* s = src;
  const bool below = Below(dest, src);
  while (dmax > 0) {
    // The overlap test comes before the slen test and before the write. With dest two characters
    // below src, slen 2 and dmax 3, two characters are copied, then d equals src and the result is
    // 404, although slen has just run out.
    if (below ? d == src : s == dest) {
      *dest = 0;
      return {404, prefix + "overlapping objects"};
    }
    // The terminator needs a slot of its own inside dmax. With slen 2 and dmax 3 it goes into the
    // third slot; with slen 3 and dmax 3 and a longer source, dmax runs out first and the result
    // is 406.
    if (has_slen && slen == 0) {
      *d = 0;
      return {0, ""};
    }
    *d = *s;
    if (*d == 0) return {0, ""};
    --dmax;
    // Without has_slen this starts at 0 and wraps around, which is defined for unsigned values and
    // has no effect because slen is then never tested.
    --slen;
    ++d;
    ++s;
  }
  *dest = 0;
  // Only the first character is cleared. Characters already copied behind it stay, and Same
  // compares them too.
  return {406, prefix + "not enough space for src"};
}

template <class C>
Outcome WalkCat(C* dest, size_t dmax, const C* src, const std::string& prefix) {
  C* d = dest;
  const C* s = src;
  const bool below = Below(dest, src);
  // First phase: find the end of dest. It uses up dmax as it goes, so the append phase gets only
  // what is left. For dest "ab" and dmax 4, two slots remain, the first being the old terminator;
  // appending "cd" fills both and ends in 406.
  while (*d != 0) {
    // Scanning upwards can meet src only when src lies above dest, so the other case needs no test
    // until the append phase.
    if (below && d == src) {
      *dest = 0;
      return {404, prefix + "overlapping objects"};
    }
    ++d;
    --dmax;
    if (dmax == 0) {
      *dest = 0;
      return {407, prefix + "dest unterminated"};
    }
  }
  while (dmax > 0) {
    // When src is not above dest, the read position reaches dest after the characters between
    // them. For dest == src that is at once, before anything is appended.
    if (below ? d == src : s == dest) {
      *dest = 0;
      return {404, prefix + "overlapping objects"};
    }
    *d = *s;
    if (*d == 0) return {0, ""};
    --dmax;
    ++d;
    ++s;
  }
  *dest = 0;
  return {406, prefix + "not enough space for src"};
}

// Same is public because the free function templates CheckCopies and CheckCat call it through a
// fixture pointer.
class CopyWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    safe_lib_reset_for_testing();
    safe_lib_set_constraint_handler(Capture);
  }
  void TearDown() override {
    safe_lib_reset_for_testing();
    g_msgs.clear();
  }

 public:
  // Runs `real` on one copy of the buffer and `walk` on another and
  // compares code, report and every character. Returns false on mismatch.
  template <class C, class Real, class Ref>
  bool Same(const std::vector<C>& start, Real real, Ref walk, std::string* why) {
    // Both sides get their own copy of the same start. The callables add offsets to whichever base
    // they receive, so the overlap is identical in both and the buffers can be compared whole.
    std::vector<C> a = start;
    std::vector<C> b = start;
    g_msgs.clear();
    const errno_t code = real(a.data());
    const Outcome want = walk(b.data());
    const std::string got_msg = g_msgs.empty() ? "" : g_msgs[0];
    if (code == want.code && got_msg == want.msg && g_msgs.size() == (want.msg.empty() ? 0u : 1u) &&
        a == b) {
      return true;
    }
    *why = "code " + std::to_string(code) + " vs " + std::to_string(want.code) + ", msg '" +
           got_msg + "' vs '" + want.msg + "'" + (a == b ? "" : ", buffers differ");
    return false;
  }
};

// Offsets go up to 10 and dmax up to 12, so the highest index a walk touches is 21, well inside
// 64. The untouched rest shows stray writes.
constexpr size_t kLen = 64;
constexpr size_t kMaxOff = 10;
constexpr size_t kNoLimit = SIZE_MAX;

// A buffer of non-zero characters with terminators at the given positions.
template <class C>
std::vector<C> Buffer(std::initializer_list<size_t> zeros) {
  std::vector<C> v(kLen);
  // Neighbouring characters differ, so a copy taken from the wrong offset changes the buffer
  // contents.
  for (size_t i = 0; i < kLen; ++i) v[i] = static_cast<C>('A' + i % 26);
  for (size_t z : zeros) v[z] = 0;
  v[kLen - 1] = 0;
  return v;
}

template <class C>
void CheckCopies(errno_t (*cpy)(C*, rsize_t, const C*),
                 errno_t (*ncpy)(C*, rsize_t, const C*, rsize_t), const std::string& cpy_prefix,
                 const std::string& ncpy_prefix, bool refuses_slen_ge_dmax, CopyWalkTest* t,
                 int* failures) {
  const size_t slens[] = {1, 2, 3, 5, 8, 11, kNoLimit};
  std::string why;
  for (size_t so = 0; so <= kMaxOff; ++so) {
    for (size_t dof = 0; dof <= kMaxOff; ++dof) {
      for (size_t len = 0; len <= 8; ++len) {
        const std::vector<C> start = Buffer<C>({so + len});
        for (size_t dmax = 1; dmax <= 12; ++dmax) {
          auto real = [&](C* b) { return cpy(b + dof, dmax, b + so); };
          auto ref = [&](C* b) { return WalkCopy(b + dof, dmax, b + so, false, 0, cpy_prefix); };
          // The counter moves only on a mismatch, since && stops early when Same returns true.
          // After five messages it keeps counting silently, and the calling test checks that it is
          // 0.
          if (!t->Same(start, real, ref, &why) && ++*failures <= 5) {
            ADD_FAILURE() << cpy_prefix << " so=" << so << " do=" << dof << " len=" << len
                          << " dmax=" << dmax << ": " << why;
          }
          for (size_t slen : slens) {
            // For the narrow function this also skips kNoLimit at every dmax, so an unlimited slen
            // is exercised only through the wide one.
            if (refuses_slen_ge_dmax && slen >= dmax) continue;  // refused before any walk
            auto nreal = [&](C* b) { return ncpy(b + dof, dmax, b + so, slen); };
            auto nref = [&](C* b) {
              return WalkCopy(b + dof, dmax, b + so, true, slen, ncpy_prefix);
            };
            if (!t->Same(start, nreal, nref, &why) && ++*failures <= 5) {
              ADD_FAILURE() << ncpy_prefix << " so=" << so << " do=" << dof << " len=" << len
                            << " dmax=" << dmax << " slen=" << slen << ": " << why;
            }
          }
        }
      }
    }
  }
}

template <class C>
void CheckCat(errno_t (*cat)(C*, rsize_t, const C*), const std::string& prefix, CopyWalkTest* t,
              int* failures) {
  std::string why;
  for (size_t so = 0; so <= kMaxOff; ++so) {
    for (size_t dof = 0; dof <= kMaxOff; ++dof) {
      for (size_t dlen = 0; dlen <= 8; ++dlen) {
        for (size_t slen = 0; slen <= 8; ++slen) {
          // The two strings may share characters, so one terminator can cut the other string
          // short. With dof 0, dlen 5, so 2 and slen 1, the zero at index 3 ends both. This needs
          // no special case, as both sides start from the same buffer.
          const std::vector<C> start = Buffer<C>({dof + dlen, so + slen});
          for (size_t dmax = 1; dmax <= 12; ++dmax) {
            auto real = [&](C* b) { return cat(b + dof, dmax, b + so); };
            auto ref = [&](C* b) { return WalkCat(b + dof, dmax, b + so, prefix); };
            if (!t->Same(start, real, ref, &why) && ++*failures <= 5) {
              ADD_FAILURE() << prefix << " so=" << so << " do=" << dof << " dlen=" << dlen
                            << " slen=" << slen << " dmax=" << dmax << ": " << why;
            }
          }
        }
      }
    }
  }
}

TEST_F(CopyWalkTest, NarrowCopiesMatchTheWalk) {
  int failures = 0;
  CheckCopies<char>(strcpy_s, strncpy_s, "strcpy_s: ", "strncpy_s: ", true, this, &failures);
  EXPECT_EQ(failures, 0);
}

TEST_F(CopyWalkTest, WideCopiesMatchTheWalk) {
  int failures = 0;
  CheckCopies<wchar_t>(wcscpy_s, wcsncpy_s, "wcscpy_s: ", "wcsncpy_s: ", false, this, &failures);
  EXPECT_EQ(failures, 0);
}

TEST_F(CopyWalkTest, AppendsMatchTheWalk) {
  int failures = 0;
  CheckCat<char>(strcat_s, "strcat_s: ", this, &failures);
  CheckCat<wchar_t>(wcscat_s, "wcscat_s: ", this, &failures);
  EXPECT_EQ(failures, 0);
}

// Long strings cross the block size; the outcome must not depend on it.
TEST_F(CopyWalkTest, LongOverlapsMatchTheWalk) {
  const size_t n = 40000;
  std::string why;
  for (size_t gap : {4095u, 4096u, 4097u, 9000u}) {
    // These lengths sit on either side of the meeting point. With enough room, length gap - 1 puts
    // its terminator just before the other string and succeeds, while length gap gives 404. With
    // dmax equal to gap, length gap runs out of room first and gives 406.
    for (size_t len : {gap - 1, gap, gap + 1, size_t{12000}}) {
      std::vector<char> start(n, 'x');
      start[gap + len] = 0;
      start[n - 1] = 0;
      for (size_t dmax : {gap, gap + 1, size_t{15000}}) {
        // Destination below the source, then above it.
        auto down = [&](char* b) { return strcpy_s(b, dmax, b + gap); };
        auto down_ref = [&](char* b) { return WalkCopy(b, dmax, b + gap, false, 0, "strcpy_s: "); };
        EXPECT_TRUE(Same(start, down, down_ref, &why)) << gap << " " << len << " " << dmax << why;
        std::vector<char> up_start(n, 'y');
        up_start[len] = 0;
        up_start[n - 1] = 0;
        auto up = [&](char* b) { return strcpy_s(b + gap, dmax < n - gap ? dmax : n - gap, b); };
        auto up_ref = [&](char* b) {
          return WalkCopy(b + gap, dmax < n - gap ? dmax : n - gap, b, false, 0, "strcpy_s: ");
        };
        EXPECT_TRUE(Same(up_start, up, up_ref, &why)) << gap << " " << len << " " << dmax << why;
      }
    }
  }
}

}  // namespace
