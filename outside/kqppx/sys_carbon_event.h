// Events of the class library: a class and kind and a set of named, typed
// parameters, as the platform's event handlers read and write them, and
// event targets that hand an event to the handlers installed for its class
// and kind. The views translate the view tree's events into these (see
// base_view.h), so the handlers keep the platform's event model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "outside/kqppx/ppx_types.h"
#include "platform/base/export.h"

namespace PPx {

// Event classes and kinds.
namespace ev {
constexpr uint32_t kClassMouse = FourCC("mous");
constexpr uint32_t kClassKeyboard = FourCC("keyb");
constexpr uint32_t kClassText = FourCC("text");
constexpr uint32_t kClassWindow = FourCC("wind");
constexpr uint32_t kClassControl = FourCC("cntl");
constexpr uint32_t kClassCommand = FourCC("cmds");

constexpr uint32_t kMouseDown = 1, kMouseUp = 2, kMouseMoved = 5, kMouseDragged = 6;
constexpr uint32_t kMouseEntered = 8, kMouseExited = 9;
constexpr uint32_t kRawKeyDown = 1;
constexpr uint32_t kUnicodeForKeyEvent = 2;
constexpr uint32_t kWindowCursorChange = 40;
constexpr uint32_t kControlHitTest = 3, kControlDraw = 4, kControlSetFocusPart = 7;
constexpr uint32_t kControlActivate = 9, kControlDeactivate = 10, kControlSetCursor = 11;
constexpr uint32_t kControlContextualMenuClick = 12, kControlClick = 13;
constexpr uint32_t kControlSetData = 103, kControlGetData = 104, kControlBoundsChanged = 154;
constexpr uint32_t kCommandProcess = 1, kCommandUpdateStatus = 2;
}  // namespace ev

// Parameter names and types.
namespace param {
constexpr uint32_t kDirectObject = FourCC("----");
constexpr uint32_t kMouseLocation = FourCC("mloc");  // QDPoint, window coordinates
constexpr uint32_t kControlPart = FourCC("cprt");    // int16_t
constexpr uint32_t kDataTag = FourCC("cdtg");        // uint32_t
constexpr uint32_t kDataBuffer = FourCC("cdbf");     // void*
constexpr uint32_t kDataSize = FourCC("cdbs");       // int32_t
constexpr uint32_t kKeyChar = FourCC("kchr");        // char
constexpr uint32_t kKeyCode = FourCC("kcod");        // uint32_t
constexpr uint32_t kKeyModifiers = FourCC("kmod");   // uint32_t
constexpr uint32_t kKeyboardType = FourCC("kbdt");   // uint32_t
constexpr uint32_t kTextInput = FourCC("tstx");      // UTF-16 units
constexpr uint32_t kRawKeyEvent = FourCC("tske");    // SysCarbonEvent*
constexpr uint32_t kCurrentBounds = FourCC("crct");  // QDRect
constexpr uint32_t kAttributes = FourCC("attr");     // uint32_t
constexpr uint32_t kContext = FourCC("cnxt");        // platform::gfx::Context*
constexpr uint32_t kClickCount = FourCC("ccnt");     // uint32_t
constexpr uint32_t kMouseButton = FourCC("mbtn");    // uint16_t, 1 primary
constexpr uint32_t kViewMouseEvent = FourCC("vmev"); // const platform::ui::MouseEvent*
}  // namespace param

namespace type {
constexpr uint32_t kHICommand = FourCC("hcmd");
constexpr uint32_t kControlRef = FourCC("ctrl");
constexpr uint32_t kQDPoint = FourCC("QDpt");
constexpr uint32_t kQDRect = FourCC("qdrt");
constexpr uint32_t kSInt16 = FourCC("shor");
constexpr uint32_t kSInt32 = FourCC("long");
constexpr uint32_t kUInt32 = FourCC("magn");
constexpr uint32_t kEnumeration = FourCC("enum");
constexpr uint32_t kPtr = FourCC("ptr ");
constexpr uint32_t kChar = FourCC("TEXT");
constexpr uint32_t kUnicodeText = FourCC("utxt");
constexpr uint32_t kEventRef = FourCC("evrf");
constexpr uint32_t kContextRef = FourCC("cntx");
}  // namespace type

class QVX_EXPORT SysCarbonEvent {
 public:
  SysCarbonEvent(uint32_t event_class, uint32_t kind) : class_(event_class), kind_(kind) {}
  uint32_t GetClass() const { return class_; }
  uint32_t GetKind() const { return kind_; }

  void SetParameter(uint32_t name, uint32_t type, const void* data, size_t size);
  template <class T>
  void SetParameter(uint32_t name, uint32_t type, const T& value) {
    SetParameter(name, type, &value, sizeof value);
  }
  void RemoveParameter(uint32_t name);
  bool HasParameter(uint32_t name) const { return Find(name) != nullptr; }

  // Copies at most buffer_size bytes of the parameter into out and gives
  // its whole size in actual_size (may be null). A missing parameter, or
  // one of another type, is eventParameterNotFoundErr.
  OSStatus GetParameter(uint32_t name, uint32_t type, size_t buffer_size, size_t* actual_size,
                        void* out) const;
  // Exactly sizeof(T) bytes; a parameter of another size is paramErr.
  template <class T>
  OSStatus GetParameter(uint32_t name, uint32_t type, T& out) const {
    size_t actual = 0;
    T tmp{};
    const OSStatus st = GetParameter(name, type, sizeof tmp, &actual, &tmp);
    if (st != noErr) return st;
    if (actual != sizeof tmp) return paramErr;
    out = tmp;
    return noErr;
  }

 private:
  // Events carry a handful of small parameters: kept inline, in a short
  // list, so building and reading an event allocates little.
  struct Param {
    uint32_t name = 0;
    uint32_t type = 0;
    size_t size = 0;
    uint8_t inline_bytes[16] = {};
    std::vector<uint8_t> heap;  // only when larger than inline_bytes
    const uint8_t* data() const { return size <= sizeof inline_bytes ? inline_bytes : heap.data(); }
  };
  const Param* Find(uint32_t name) const;
  uint32_t class_;
  uint32_t kind_;
  std::vector<Param> params_;
};

using EventRef = SysCarbonEvent*;
using EventHandlerCallRef = void*;
using EventHandlerProcPtr = OSStatus (*)(EventHandlerCallRef, EventRef, void* user_data);
using EventHandlerRef = uint64_t;  // 0 is none

struct EventTypeSpec {
  uint32_t eventClass;
  uint32_t eventKind;
};

// Handlers installed later see an event first; a handler that answers
// eventNotHandledErr passes it on. An event nobody handles gives
// eventNotHandledErr.
class QVX_EXPORT EventTarget {
 public:
  EventHandlerRef Install(EventHandlerProcPtr handler, std::span<const EventTypeSpec> events,
                          void* user_data);
  // False for an unknown reference.
  bool Remove(EventHandlerRef ref);
  OSStatus Send(SysCarbonEvent& event);
  bool IsEmpty() const { return handlers_.empty(); }

 private:
  struct Entry {
    EventHandlerRef ref;
    EventHandlerProcPtr handler;
    std::vector<EventTypeSpec> events;
    void* user_data;
  };
  std::vector<Entry> handlers_;  // in install order, so refs increase
  EventHandlerRef next_ = 1;
  uint64_t generation_ = 0;  // changes with every install and removal
};

}  // namespace PPx
