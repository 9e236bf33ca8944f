/*
 * Keeps a table from each wrapped platform window to its owning object, filled by the constructor
 * and emptied by the destructor, which lets FromSysWindow answer null for foreign windows.
 */
#include "outside/kqppx/window.h"

#include <map>

namespace PPx {
namespace {

// Main thread only, like the windows themselves.
std::map<const platform::ui::Window*, Window*>& Registry() {
  // Never freed, so windows destroyed during program exit still find a valid table.
  static auto* registry = new std::map<const platform::ui::Window*, Window*>;
  return *registry;
}

}  // namespace

std::unique_ptr<Window> Window::Create(platform::gfx::Size size, const std::string& title) {
  return std::make_unique<Window>(platform::ui::Window::Create(size, title));
}

Window::Window(std::unique_ptr<platform::ui::Window> window) : window_(std::move(window)) {
  if (window_) Registry()[window_.get()] = this;
}

Window::~Window() {
  auto& r = Registry();
  const auto it = r.find(window_.get());
  // The entry may be gone after ResetForTesting, and one that names another object must stay.
  if (it != r.end() && it->second == this) r.erase(it);
}

Window* Window::FromSysWindow(const platform::ui::Window* window) {
  if (window == nullptr) return nullptr;
  const auto& r = Registry();
  const auto it = r.find(window);
  return it == r.end() ? nullptr : it->second;
}

void Window::ResetForTesting() { Registry().clear(); }

}  // namespace PPx
