// Disclosure triangle buttons that can call for attention: a filled
// triangle pointing sideways when closed, turned when open and tilted while
// pressed, which flashes between a base colour and an alert colour on a
// 0.5 s timer and then stays in the alert colour. CUDisclosureButton uses
// white and orange (black at first), CUKYRDisclosureButton its own grey
// and orange. The flashes of all buttons of one class share one tick
// counter, whose parity picks the colour. Timers run on the current run
// loop. Main thread only.
#pragma once

#include "platform/base/export.h"
#include "platform/base/run_loop.h"
#include "platform/gfx/color.h"
#include "platform/ui/controls.h"

template <typename Colours>
class QVX_EXPORT CUDisclosureButtonT : public platform::ui::Button {
 public:
  explicit CUDisclosureButtonT(const platform::gfx::Rect& frame);

  // n flashes: 2n ticks of the timer, started when none runs (a new call
  // only resets the count).
  void StartFlash(int flashes);
  // Ends the flashing in the alert colour when in alert, else the base one.
  void StopFlash();
  void OnTimer();
  void SetColor(const platform::gfx::Color& color);
  // Into alert: three flashes ending in the alert colour (at once when
  // already in alert). Out of it: the base colour, no flashing.
  void SetAlertState(bool alert);

  bool isOpaque() const { return false; }
  const platform::gfx::Color& color() const { return color_; }
  bool alert() const { return alert_; }
  int flash_count() const { return flash_count_; }
  bool IsFlashing() const { return timer_.id() != 0; }

  static const platform::gfx::Color& BaseColor() { return Colours::Base(); }
  static const platform::gfx::Color& AlertColor() { return Colours::Alert(); }
  static int ticks() { return ticks_; }
  static void ResetForTesting() { ticks_ = 0; }

  void Draw(platform::gfx::Context& ctx, const platform::gfx::Rect& dirty) override;

 protected:
  void WindowChanged() override;

 private:
  static inline int ticks_ = 0;
  platform::gfx::Color color_;
  platform::ScopedTimer timer_;
  int flash_count_ = 0;
  bool alert_ = false;
};

namespace widgetkit {

struct QVX_EXPORT SystemDisclosureColours {
  static const platform::gfx::Color& Initial();
  static const platform::gfx::Color& Base();
  static const platform::gfx::Color& Alert();
};

struct QVX_EXPORT KYRDisclosureColours {
  static const platform::gfx::Color& Initial() { return Base(); }
  static const platform::gfx::Color& Base();
  static const platform::gfx::Color& Alert();
};

}  // namespace widgetkit

class QVX_EXPORT CUDisclosureButton : public CUDisclosureButtonT<widgetkit::SystemDisclosureColours> {
 public:
  using CUDisclosureButtonT::CUDisclosureButtonT;
};

class QVX_EXPORT CUKYRDisclosureButton : public CUDisclosureButtonT<widgetkit::KYRDisclosureColours> {
 public:
  using CUDisclosureButtonT::CUDisclosureButtonT;
};
