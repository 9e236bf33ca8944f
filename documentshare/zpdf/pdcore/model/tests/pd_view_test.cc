/*
 * Exercises a view from both ends of its links: documents that attach and detach, the choice of a
 * master document, command routing, scroll bar forwarding and the output lock, then a frame's own
 * routing. The command fakes log what reaches them before they answer, so a test can tell a
 * handler that declined from one that was not asked. The expected counts and lists therefore fix
 * the order of routing as well as the result.
 */
#include "documentshare/zpdf/pdcore/model/pd_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A document that takes the commands it is told to.
class CommandDoc : public CPDDoc {
 public:
  CommandDoc() : CPDDoc(nullptr) {}
  int HandleCommand(int command, unsigned long) override {
    asked.push_back(command);
    return command == takes ? 1 : 0;
  }
  // No test sends -1, so a fake whose takes is left alone declines whatever it is asked.
  int takes = -1;
  std::vector<int> asked;
};

class CommandObject : public CPDObject {
 public:
  int OnCommand(int command, unsigned long) override {
    onCommand.push_back(command);
    // 7 differs from the 1 that the other handlers give, so a test can see that an answer was
    // passed on unchanged.
    return command == routes ? 7 : 0;
  }
  int HandleCommand(int command, unsigned long) override {
    handle.push_back(command);
    return command == takes ? 1 : 0;
  }
  // The two entry points log separately, which shows whether a caller used OnCommand or
  // HandleCommand.
  int routes = -1, takes = -1;
  std::vector<int> onCommand, handle;
};

class OwnCommandView : public CPDView {
 public:
  int HandleCommand(int command, unsigned long) override { return command == 1 ? 1 : 0; }
};

class OwnCommandFrame : public CPDFrame {
 public:
  int HandleCommand(int command, unsigned long) override { return command == 2 ? 1 : 0; }
};

// Each answer depends on its arguments, so a swapped or dropped argument shows: bar 2 gives the
// range 2 to 12, and bar 3 gives position 6. Only the three calls that change something are
// logged.
class ScrollHost : public CPDScrollBarHost {
 public:
  int GetScrollRange(int bar, int* minimum, int* maximum) override {
    *minimum = bar;
    *maximum = bar + 10;
    return 1;
  }
  int GetScrollPos(int bar) override { return bar * 2; }
  int SetScrollRange(int bar, int minimum, int maximum, int redraw) override {
    calls.push_back({bar, minimum, maximum, redraw});
    return 1;
  }
  int SetScrollPos(int bar, int position, int redraw) override {
    calls.push_back({bar, position, redraw});
    return position;
  }
  int ShowScrollBar(int bar, int show) override {
    calls.push_back({bar, show});
    return 1;
  }
  int IsScrollBarVisible(int bar) override { return bar == 1 ? 1 : 0; }
  std::vector<std::vector<int>> calls;
};

TEST(PDViewTest, DocumentsAttachOnceAndGetDocIsBounded) {
  CPDDoc a(nullptr), b(nullptr);
  CPDView view;
  EXPECT_TRUE(a.AddView(&view));
  EXPECT_FALSE(a.AddView(&view));
  // AddDoc works from the view's side, yet it sees the link that a.AddView made, so both sides
  // share one rule against duplicates.
  EXPECT_EQ(view.AddDoc(&a), 0);  // already attached
  EXPECT_TRUE(b.AddView(&view));
  EXPECT_EQ(view.GetDocCount(), 2);
  EXPECT_EQ(view.GetDoc(0), &a);
  EXPECT_EQ(view.GetDoc(1), &b);
  EXPECT_EQ(view.GetDoc(-1), nullptr);
  EXPECT_EQ(view.GetDoc(2), nullptr);
  // Attaching does not choose the master.
  EXPECT_EQ(view.GetMasterDoc(), nullptr);
  a.RemoveView(&view);
  EXPECT_EQ(view.GetDocCount(), 1);
  // Removing the first document closes the gap, and b moves from index 1 to index 0. Indices are
  // not stable across a detach.
  EXPECT_EQ(view.GetDoc(0), &b);
  b.RemoveView(&view);
}

TEST(PDViewTest, MasterIsAnEnabledDocumentAndClearsWhenItDetaches) {
  CPDDoc master(nullptr), other(nullptr), disabled(nullptr);
  disabled.EnableDoc(0);
  // Declared after the documents, so the view is destroyed before them and they are still alive if
  // it has links to undo.
  CPDView view;
  master.AddView(&view);
  other.AddView(&view);
  disabled.AddView(&view);

  view.SetMasterDoc(&master);
  EXPECT_EQ(view.GetMasterDoc(), &master);
  // Null does not clear the master, and neither does a disabled document below; both requests
  // leave the earlier choice in place. In this test only detaching the master itself clears it.
  view.SetMasterDoc(nullptr);
  EXPECT_EQ(view.GetMasterDoc(), &master);
  view.SetMasterDoc(&disabled);
  EXPECT_EQ(view.GetMasterDoc(), &master);

  other.RemoveView(&view);
  EXPECT_EQ(view.GetMasterDoc(), &master);
  master.RemoveView(&view);
  EXPECT_EQ(view.GetMasterDoc(), nullptr);
  disabled.RemoveView(&view);
}

TEST(PDViewTest, DestroyingAViewDetachesItFromEveryDocument) {
  CPDDoc a(nullptr), b(nullptr), c(nullptr);
  {
    auto view = std::make_unique<CPDView>();
    a.AddView(view.get());
    b.AddView(view.get());
    c.AddView(view.get());
    view->AddDoc(&a);  // a duplicate is refused, so a is listed once
    view.reset();
  }
  // Under ASan a document still holding the view would fail here.
  EXPECT_EQ(a.GetViewCount(), 0);
  EXPECT_EQ(b.GetViewCount(), 0);
  EXPECT_EQ(c.GetViewCount(), 0);
  // A notification walks the views, so a link left behind would be followed into freed memory
  // here.
  a.NotifyViews(nullptr, 1, 0);
}

TEST(PDViewTest, AViewListedOnlyOnItsOwnSideStillEmptiesOnDestruction) {
  CPDDoc doc(nullptr);
  auto view = std::make_unique<CPDView>();
  // AddDoc fills only the view's list. The destructor must therefore cope with a document that has
  // no entry for the view.
  EXPECT_EQ(view->AddDoc(&doc), 1);  // the document does not list the view
  view.reset();
  EXPECT_EQ(doc.GetViewCount(), 0);
}

// The first document is never asked: command 10 is the one it would take, yet it passes the second
// document and the frame and ends as 0. Command 20 stops at the second document, so the frame is
// not asked. Command 1 is taken by the view itself, and nobody else sees it.
TEST(PDViewTest, CommandsGoToTheViewThenDocumentsFromTheSecondThenTheFrame) {
  struct Case {
    const char* name;
    int command;
    int result;
    size_t firstAsked, secondAsked, frameAsked;
  };
  const Case cases[] = {
      {"the view's own", 1, 1, 0, 0, 0},
      {"only the first document's", 10, 0, 0, 1, 1},
      {"the second document's", 20, 1, 0, 1, 0},
      {"the frame's", 30, 1, 0, 1, 1},
      {"nobody's", 40, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandDoc first, second;
    first.takes = 10;
    second.takes = 20;
    CommandObject frame;
    frame.takes = 30;
    OwnCommandView view;
    first.AddView(&view);
    second.AddView(&view);
    // The frame is reached through HandleCommand, which is why the count below is taken from its
    // handle list.
    view.SetFrame(&frame);
    EXPECT_EQ(view.OnCommand(c.command, 0), c.result);
    EXPECT_EQ(first.asked.size(), c.firstAsked);
    EXPECT_EQ(second.asked.size(), c.secondAsked);
    EXPECT_EQ(frame.handle.size(), c.frameAsked);
    first.RemoveView(&view);
    second.RemoveView(&view);
  }
}

TEST(PDViewTest, ScrollBarsForwardToTheHostAndAnswerZeroWithoutOne) {
  CPDView view;
  // Unusual starting values prove that a call without a host leaves the outputs untouched rather
  // than writing zeros.
  int minimum = -5, maximum = -6;
  EXPECT_EQ(view.GetScrollRange(0, &minimum, &maximum), 0);
  EXPECT_EQ(minimum, -5);
  EXPECT_EQ(maximum, -6);
  EXPECT_EQ(view.GetScrollPos(1), 0);
  EXPECT_EQ(view.SetScrollRange(1, 0, 9, 1), 0);
  EXPECT_EQ(view.SetScrollPos(1, 3, 1), 0);
  EXPECT_EQ(view.ShowScrollBar(1, 1), 0);
  EXPECT_EQ(view.IsScrollBarVisible(1), 0);

  ScrollHost host;
  view.SetScrollBarHost(&host);
  EXPECT_EQ(view.GetScrollRange(2, &minimum, &maximum), 1);
  EXPECT_EQ(minimum, 2);
  EXPECT_EQ(maximum, 12);
  EXPECT_EQ(view.GetScrollPos(3), 6);
  EXPECT_EQ(view.SetScrollRange(1, 0, 9, 1), 1);
  EXPECT_EQ(view.SetScrollPos(0, 4, 0), 4);
  EXPECT_EQ(view.ShowScrollBar(1, 0), 1);
  EXPECT_EQ(view.IsScrollBarVisible(1), 1);
  EXPECT_EQ(host.calls,
            (std::vector<std::vector<int>>{{1, 0, 9, 1}, {0, 4, 0}, {1, 0}}));
}

TEST(PDViewTest, LockTypeAndFrameSize) {
  CPDView view;
  EXPECT_EQ(view.GetViewType(), 0);
  EXPECT_EQ(view.GetOutputLockCount(), 0);
  view.LockOutput();
  view.LockOutput();
  view.UnlockOutput();
  // Locks are counted, not flagged: two locks and one unlock leave 1.
  EXPECT_EQ(view.GetOutputLockCount(), 1);
  view.SetFrameSize(tagSIZE{640, 480});
  EXPECT_EQ(view.GetFrameSize().cx, 640);
  EXPECT_EQ(view.GetFrameSize().cy, 480);
  EXPECT_EQ(view.OnDocNotify(1, 2), 0);
}

TEST(PDFrameTest, TargetFirstThenItsOwnHandler) {
  OwnCommandFrame frame;
  EXPECT_EQ(frame.OnCommand(2, 0), 1);  // no target
  EXPECT_EQ(frame.OnCommand(3, 0), 0);
  CommandObject target;
  target.routes = 5;
  frame.SetTarget(&target);
  EXPECT_EQ(frame.OnCommand(5, 0), 7);  // the target's answer as it gave it
  EXPECT_EQ(frame.OnCommand(2, 0), 1);
  // The target saw both commands. It declined 2 with a 0, and only then did the frame's own
  // handler answer 1.
  EXPECT_EQ(target.onCommand, (std::vector<int>{5, 2}));
  EXPECT_TRUE(target.handle.empty());
}

}  // namespace
