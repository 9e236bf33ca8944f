/*
 * Keeps the process's own text and a change counter, and forwards changes to a plugged-in system
 * clipboard, which then answers the reads instead.
 */
#include "platform/ui/clipboard.h"

namespace platform::ui {

Clipboard& Clipboard::Get() {
  static Clipboard* clipboard = new Clipboard();  // lives for the process
  return *clipboard;
}

void Clipboard::Clear() {
  text_.reset();
  ++change_count_;
  if (system_) system_->Publish(std::nullopt);
}

void Clipboard::SetText(std::string utf8) {
  text_ = std::move(utf8);
  ++change_count_;
  if (system_) system_->Publish(text_);
}

std::optional<std::string> Clipboard::Text() { return system_ ? system_->Read() : text_; }

void Clipboard::ResetForTesting() {
  Clipboard& c = Get();
  c.text_.reset();
  c.change_count_ = 0;
  // Unplugs without publishing, so the desktop's text is left alone.
  c.system_ = nullptr;
}

}  // namespace platform::ui
