#include "recdecode/arm/qvxarm/T120_Object.h"

#include <cstdio>
#include <cstring>

T120_Object::T120_Object() { set_obj_key_prefix("obj_"); }

void T120_Object::release_reference() {
  if (ref_count_ == 0) return;
  if (--ref_count_ == 0) delete this;
}

void T120_Object::set_obj_key(const char* text) {
  if (text == nullptr || std::strlen(text) >= sizeof obj_key_) return;
  std::strcpy(obj_key_, text);
}

void T120_Object::set_obj_key_prefix(const char* prefix) {
  std::snprintf(obj_key_, sizeof obj_key_, "%s%lu", prefix,
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)));
}
