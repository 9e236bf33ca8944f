// A sanitized program that uses shared_ptr itself, so that its own release
// path is the one the dynamic linker binds for the library too; it must end
// cleanly though the library's control block has no type info.
#include <cstdio>
#include <memory>

extern "C" int OutsideDropWithAWeakReference();

int main() {
  auto own = std::make_shared<int>(1);
  std::weak_ptr<int> weak = own;
  own.reset();
  const int value = OutsideDropWithAWeakReference();
  std::printf("outside value %d, own expired %d\n", value, weak.expired() ? 1 : 0);
  return value == 7 && weak.expired() ? 0 : 1;
}
