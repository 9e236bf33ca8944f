// The process clipboard (text only for now). While the GTK backend runs it
// is the desktop's: setting text publishes it and reading asks the desktop.
// Otherwise it lives in the process. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform::ui {

class Clipboard {
 public:
  // What the GTK backend plugs in.
  class SystemClipboard {
   public:
    virtual ~SystemClipboard() = default;
    virtual void Publish(const std::optional<std::string>& text) = 0;
    virtual std::optional<std::string> Read() = 0;
  };

  static Clipboard& Get();

  void Clear();
  void SetText(std::string utf8);
  std::optional<std::string> Text();
  bool HasText() { return Text().has_value(); }
  // Goes up with every change made through this object.
  uint64_t change_count() const { return change_count_; }

  // Borrowed; null returns to the process's own clipboard.
  void SetSystemClipboard(SystemClipboard* system) { system_ = system; }
  static void ResetForTesting();

 private:
  std::optional<std::string> text_;
  uint64_t change_count_ = 0;
  SystemClipboard* system_ = nullptr;
};

}  // namespace platform::ui
