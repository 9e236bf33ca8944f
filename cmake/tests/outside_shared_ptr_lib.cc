// Stands in for an outside library built without RTTI or sanitizers: it lets
// the last strong reference of a shared object go while a weak one remains,
// which its inlined release hands to the out-of-line last-use path.
#include <memory>

namespace {
struct Held {
  int value = 7;
};
}  // namespace

extern "C" __attribute__((visibility("default"))) int OutsideDropWithAWeakReference() {
  auto strong = std::make_shared<Held>();
  std::weak_ptr<Held> weak = strong;
  const int value = strong->value;
  strong.reset();
  return weak.expired() ? value : -1;
}
