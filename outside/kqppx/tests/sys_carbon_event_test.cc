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
  EXPECT_EQ(ev.GetParameter(param::kDataSize, type::kUInt32, wrong), eventParameterNotFoundErr);
  EXPECT_EQ(ev.GetParameter(param::kDataTag, type::kEnumeration, wrong),
            eventParameterNotFoundErr);
  int16_t small = 0;
  EXPECT_EQ(ev.GetParameter(param::kDataSize, type::kSInt32, small), paramErr);
  EXPECT_EQ(small, 0);

  // A partial read copies what fits and tells the whole size.
  const char text[] = "abcdef";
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
OSStatus First(EventHandlerCallRef, EventRef, void* user) {
  static_cast<Log*>(user)->calls.push_back(1);
  return eventNotHandledErr;
}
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
  const EventHandlerRef b = target.Install(First, both, &log);
  SysCarbonEvent d(ev::kClassControl, ev::kControlDraw);
  EXPECT_EQ(target.Send(d), noErr);
  EXPECT_EQ(log.calls, (std::vector<int>{1, 2}));
  SysCarbonEvent m(ev::kClassMouse, ev::kMouseDown);
  EXPECT_EQ(target.Send(m), eventNotHandledErr);
  SysCarbonEvent other(ev::kClassKeyboard, ev::kRawKeyDown);
  EXPECT_EQ(target.Send(other), eventNotHandledErr);
  EXPECT_TRUE(target.Remove(a));
  EXPECT_FALSE(target.Remove(a));
  EXPECT_TRUE(target.Remove(b));
  EXPECT_TRUE(target.IsEmpty());
}

TEST(OSError, CarriesStatusMessageAndLocation) {
  try {
    throw OSError(-50, "TXNSetData failed", "SetText");
  } catch (const OSError& e) {
    EXPECT_EQ(e.GetOSErrorCode(), -50);
    EXPECT_EQ(e.GetErrorMessage(), "TXNSetData failed");
    EXPECT_EQ(e.GetLocation(), "SetText");
  }
}

}  // namespace
}  // namespace PPx
