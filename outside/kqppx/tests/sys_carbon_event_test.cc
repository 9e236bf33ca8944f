/*
 * Checks the event object, the handler target and the error class without any window or view.
 * Events are built by hand, given parameters and read back, or sent to a target whose handlers
 * append a number to a shared log. The order of those numbers shows which handlers ran and when,
 * and the status from Send shows whether one of them took the event.
 */
#include "outside/kqppx/sys_carbon_event.h"

#include <gtest/gtest.h>

#include "outside/kqppx/os_error.h"

namespace PPx {
namespace {

TEST(SysCarbonEvent, ParametersAreTypedAndSized) {
  SysCarbonEvent ev(ev::kClassControl, ev::kControlSetData);
  ev.SetParameter(param::kDataSize, type::kSInt32, int32_t(7));
  int32_t size = 0;
  EXPECT_EQ(ev.GetParameter(param::kDataSize, type::kSInt32, size), noErr);
  EXPECT_EQ(size, 7);
  // Another type, a missing name, and a size that does not fit.
  uint32_t wrong = 0;
  // The type is part of the lookup: the same name under another type counts as not found, even
  // though both types are four bytes wide.
  EXPECT_EQ(ev.GetParameter(param::kDataSize, type::kUInt32, wrong), eventParameterNotFoundErr);
  EXPECT_EQ(ev.GetParameter(param::kDataTag, type::kEnumeration, wrong),
            eventParameterNotFoundErr);
  int16_t small = 0;
  // Here name and type match but two bytes cannot hold the four stored, so the error differs and
  // the output stays untouched.
  EXPECT_EQ(ev.GetParameter(param::kDataSize, type::kSInt32, small), paramErr);
  EXPECT_EQ(small, 0);

  // A partial read copies what fits and tells the whole size.
  const char text[] = "abcdef";
  // Six bytes leave out the terminator. The zeroed four-byte buffer supplies one after the three
  // bytes read, which the string comparison below needs.
  ev.SetParameter(param::kTextInput, type::kChar, text, 6);
  char buf[4] = {};
  size_t actual = 0;
  EXPECT_EQ(ev.GetParameter(param::kTextInput, type::kChar, 3, &actual, buf), noErr);
  EXPECT_EQ(actual, 6u);
  EXPECT_STREQ(buf, "abc");
}

struct Log {
  std::vector<int> calls;
};
// Declines the event, so the search goes on to handlers installed earlier.
OSStatus First(EventHandlerCallRef, EventRef, void* user) {
  static_cast<Log*>(user)->calls.push_back(1);
  return eventNotHandledErr;
}
// Takes the event, which makes Send return noErr.
OSStatus Second(EventHandlerCallRef, EventRef, void* user) {
  static_cast<Log*>(user)->calls.push_back(2);
  return noErr;
}

TEST(EventTarget, LaterHandlersFirstAndOnlyForTheirEvents) {
  EventTarget target;
  Log log;
  const EventTypeSpec draw[] = {{ev::kClassControl, ev::kControlDraw}};
  const EventTypeSpec both[] = {{ev::kClassControl, ev::kControlDraw},
                                {ev::kClassMouse, ev::kMouseDown}};
  const EventHandlerRef a = target.Install(Second, draw, &log);
  // Installed last, so it runs first: the draw event logs 1, then 2.
  const EventHandlerRef b = target.Install(First, both, &log);
  SysCarbonEvent d(ev::kClassControl, ev::kControlDraw);
  EXPECT_EQ(target.Send(d), noErr);
  EXPECT_EQ(log.calls, (std::vector<int>{1, 2}));
  SysCarbonEvent m(ev::kClassMouse, ev::kMouseDown);
  // Only b listens for the press and it declines, so the sender gets the same answer as when no
  // handler matches at all.
  EXPECT_EQ(target.Send(m), eventNotHandledErr);
  SysCarbonEvent other(ev::kClassKeyboard, ev::kRawKeyDown);
  EXPECT_EQ(target.Send(other), eventNotHandledErr);
  EXPECT_TRUE(target.Remove(a));
  // A reference works once; removing it again reports false and leaves b in place.
  EXPECT_FALSE(target.Remove(a));
  EXPECT_TRUE(target.Remove(b));
  EXPECT_TRUE(target.IsEmpty());
}

struct SelfRemoving {
  EventTarget* target;
  // Known only after Install returns, so the test fills it in before sending anything.
  EventHandlerRef self = 0;
  std::vector<int>* calls;
};
OSStatus RemoveSelf(EventHandlerCallRef, EventRef, void* user) {
  auto* s = static_cast<SelfRemoving*>(user);
  s->calls->push_back(3);
  s->target->Remove(s->self);
  return eventNotHandledErr;
}

TEST(EventTarget, AHandlerMayRemoveItselfWhileTheEventRuns) {
  EventTarget target;
  Log log;
  const EventTypeSpec draw[] = {{ev::kClassControl, ev::kControlDraw}};
  target.Install(Second, draw, &log);
  target.Install(First, draw, &log);
  SelfRemoving s{&target, 0, &log.calls};
  s.self = target.Install(RemoveSelf, draw, &s);
  target.Install(First, draw, &log);
  SysCarbonEvent d(ev::kClassControl, ev::kControlDraw);
  EXPECT_EQ(target.Send(d), noErr);
  // Calls run from the newest handler to the oldest. The removal happens at 3, yet the two older
  // handlers still get this event.
  EXPECT_EQ(log.calls, (std::vector<int>{1, 3, 1, 2}));
  log.calls.clear();
  EXPECT_EQ(target.Send(d), noErr);
  // The second send shows that the removal lasted and took out that handler alone.
  EXPECT_EQ(log.calls, (std::vector<int>{1, 1, 2}));
}

TEST(SysCarbonEvent, LargeParametersAndReplacement) {
  SysCarbonEvent ev(ev::kClassText, ev::kUnicodeForKeyEvent);
  const std::u16string text(40, u'x');
  // Sizes are in bytes, not characters: 40 UTF-16 units make 80.
  ev.SetParameter(param::kTextInput, type::kUnicodeText, text.data(), text.size() * 2);
  std::u16string back(40, u'\0');
  size_t actual = 0;
  EXPECT_EQ(ev.GetParameter(param::kTextInput, type::kUnicodeText, 80, &actual, back.data()), noErr);
  EXPECT_EQ(actual, 80u);
  EXPECT_EQ(back, text);
  ev.SetParameter(param::kTextInput, type::kUnicodeText, u"ab", 4);
  EXPECT_EQ(ev.GetParameter(param::kTextInput, type::kUnicodeText, 80, &actual, back.data()), noErr);
  // Setting the same name again replaces the old value and its size, so 4 comes back although the
  // caller offered room for 80.
  EXPECT_EQ(actual, 4u);
  ev.RemoveParameter(param::kTextInput);
  EXPECT_FALSE(ev.HasParameter(param::kTextInput));
}

TEST(OSError, CarriesStatusMessageAndLocation) {
  try {
    throw OSError(-50, "TXNSetData failed", "SetText");
  } catch (const OSError& e) {
    // The values come back in the order the constructor takes them: status, message, location.
    EXPECT_EQ(e.GetOSErrorCode(), -50);
    EXPECT_EQ(e.GetErrorMessage(), "TXNSetData failed");
    EXPECT_EQ(e.GetLocation(), "SetText");
  }
}

}  // namespace
}  // namespace PPx
