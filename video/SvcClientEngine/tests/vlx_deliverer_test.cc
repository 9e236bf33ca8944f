/*
 * Checks CDelivererMgr through a table of independent cases run by one test. Fake deliverers count
 * the references held on them and the images they receive, so list behaviour is read from those
 * counters. For enumerations, Visit logs entries into a Walk passed as the user pointer, and the
 * case compares that log afterwards.
 */
#include "video/SvcClientEngine/vlx_deliverer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "video/SvcClientEngine/tests/vlx_fake_deliverer.h"

namespace {

using vlx_test::FakeDeliverer;

// Counts the entries a walk saw, and their reference counts during the call.
struct Walk {
  std::vector<FakeDeliverer*> seen;
  std::vector<int32_t> refsDuring;
  size_t stopAfter = 0;  // 0: never
};

// Both casts are unchecked: user must point to a Walk and the list may hold only FakeDeliverer
// objects. The entry is logged before the limit is tested, so stopAfter = 1 still records one
// entry; returning 1 ends the walk.
unsigned long Visit(IVlxVideoDeliverer* deliverer, void* user) {
  auto* walk = static_cast<Walk*>(user);
  auto* fake = static_cast<FakeDeliverer*>(deliverer);
  walk->seen.push_back(fake);
  walk->refsDuring.push_back(fake->refs);
  return walk->stopAfter != 0 && walk->seen.size() >= walk->stopAfter ? 1 : 0;
}

struct Case {
  const char* name;
  std::function<void()> run;
};

const Case kCases[] = {
    {"a double append keeps one entry and one reference; one remove releases it",
     [] {
       FakeDeliverer d;
       CDelivererMgr list;
       list.AppendVideoDeliverer(&d);
       list.AppendVideoDeliverer(&d);
       EXPECT_EQ(d.refs, 1);
       list.DoDeliverImage(nullptr);
       // A duplicate entry would receive the image twice and give 2 here.
       EXPECT_EQ(d.delivered, 1);
       list.RemoveVideoDeliverer(&d);
       EXPECT_EQ(d.refs, 0);
       EXPECT_FALSE(list.HasDeliverer());
       list.RemoveVideoDeliverer(&d);  // absent: nothing
       EXPECT_EQ(d.refs, 0);
       list.AppendVideoDeliverer(nullptr);
       EXPECT_FALSE(list.HasDeliverer());
     }},
    {"a failing middle deliverer does not stop the third; an empty list does nothing",
     [] {
       CDelivererMgr list;
       list.DoDeliverImage(nullptr);
       FakeDeliverer first, failing(VLX_E_FAIL), third;
       list.AppendVideoDeliverer(&first);
       list.AppendVideoDeliverer(&failing);
       list.AppendVideoDeliverer(&third);
       list.DoDeliverImage(nullptr);
       EXPECT_EQ(first.delivered, 1);
       EXPECT_EQ(failing.delivered, 1);
       EXPECT_EQ(third.delivered, 1);
     }},
    {"an enumeration walks in order, referencing each entry around its call",
     [] {
       FakeDeliverer a, b, c;
       CDelivererMgr list;
       list.AppendVideoDeliverer(&a);
       list.AppendVideoDeliverer(&b);
       list.AppendVideoDeliverer(&c);
       // Removing b and appending it again moves it to the end, so a, b, c becomes a, c, b.
       list.RemoveVideoDeliverer(&b);
       list.AppendVideoDeliverer(&b);
       Walk walk;
       list.EnumVideoDeliverer(&Visit, &walk);
       EXPECT_EQ(walk.seen, (std::vector<FakeDeliverer*>{&a, &c, &b}));
       // 2 is the list's own reference plus one held for the duration of the callback.
       EXPECT_EQ(walk.refsDuring, (std::vector<int32_t>{2, 2, 2}));
       EXPECT_EQ(a.refs + b.refs + c.refs, 3);
     }},
    {"an enumeration that stops at the first entry leaves the counts unchanged",
     [] {
       FakeDeliverer a, b;
       CDelivererMgr list;
       list.AppendVideoDeliverer(&a);
       list.AppendVideoDeliverer(&b);
       Walk walk;
       walk.stopAfter = 1;
       list.EnumVideoDeliverer(&Visit, &walk);
       EXPECT_EQ(walk.seen, (std::vector<FakeDeliverer*>{&a}));
       // The early stop must still drop the reference taken around a's call; otherwise this would
       // be 2.
       EXPECT_EQ(a.refs, 1);
       EXPECT_EQ(b.refs, 1);
       list.EnumVideoDeliverer(nullptr, nullptr);
     }},
    {"a destruction releases each entry once",
     [] {
       FakeDeliverer a, b, c;
       {
         // The inner scope destroys the list while the fakes are still alive, so their counts can
         // be read afterwards.
         CDelivererMgr list;
         list.AppendVideoDeliverer(&a);
         list.AppendVideoDeliverer(&b);
         list.AppendVideoDeliverer(&c);
         EXPECT_TRUE(list.HasDeliverer());
       }
       EXPECT_EQ(a.refs, 0);
       EXPECT_EQ(b.refs, 0);
       EXPECT_EQ(c.refs, 0);
     }},
};

TEST(CDelivererMgrTest, Cases) {
  for (const Case& c : kCases) {
    // Adds the case name to failure messages raised inside the lambda.
    SCOPED_TRACE(c.name);
    c.run();
  }
}

}  // namespace
