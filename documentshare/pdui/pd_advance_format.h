// Pieces of the auto-advance panel and the loading indicator: the
// interval field's minutes:seconds formatter, the stepper's
// wrapping step and the file-type picture of a document's name.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/controls.h"

class CPDAdvanceTimeFormatter : public platform::ui::Formatter {
 public:
  // n seconds as "%02d:%02d"; no text for no value.
  std::string stringForObjectValue(std::optional<long> seconds) const;
  // "m:s" as m * 60 + s (whole-number prefixes of each side); false without
  // a ":". The range is checked by the panel, not here.
  bool getObjectValue(long* seconds, const std::string& text) const;
  // Text while typing: digits and one ":" at position 1 or 2 with at most
  // two characters after it. An accepted text is also offered reformatted.
  bool isPartialStringValid(const std::string& partial, std::string* newEditingString) const;

  // The same for the interval field.
  std::string StringForValue(std::optional<double> value) const override;
  std::optional<double> ValueForString(const std::string& text) const override;
  bool IsPartialStringValid(const std::string& partial) const override {
    return isPartialStringValid(partial, nullptr);
  }
};

// Accepted intervals, in seconds.
inline constexpr long kPDAdvanceMinSeconds = 1;
inline constexpr long kPDAdvanceMaxSeconds = 3599;

// The spare time after a stepper click: up by one when the stepper value
// grew, down otherwise, wrapping 1 <-> 3599.
long PDAdvanceStep(long spareTime, double stepperValue, double previousStepperValue);

// The picture shown for a document by its extension, ignoring case.
std::string PDFileTypePictureName(const std::string& path);
