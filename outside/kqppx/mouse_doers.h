// Mix-ins for views that want the mouse-tracking events of their tracking
// areas (entered, exited, moved). BaseView hands those events to them.
#pragma once

#include <cstdint>

#include "outside/kqppx/sys_carbon_event.h"
#include "platform/base/export.h"

namespace PPx {

using MouseTrackingRef = int;  // a view tracking-area id; 0 is none

class QVX_EXPORT MouseEnteredDoer {
 public:
  virtual ~MouseEnteredDoer();
  virtual OSStatus DoMouseEntered(SysCarbonEvent& event, MouseTrackingRef tracking,
                                  const CGPoint& location, uint32_t modifiers) = 0;
};

class QVX_EXPORT MouseExitedDoer {
 public:
  virtual ~MouseExitedDoer();
  virtual OSStatus DoMouseExited(SysCarbonEvent& event, MouseTrackingRef tracking,
                                 const CGPoint& location, uint32_t modifiers) = 0;
};

class QVX_EXPORT MouseMovedDoer {
 public:
  virtual ~MouseMovedDoer();
  virtual OSStatus DoMouseMoved(SysCarbonEvent& event, const CGPoint& location,
                                uint32_t modifiers) = 0;
};

}  // namespace PPx
