// Base of every PDU, packet and timer: a reference count and a validity
// mark that the destructor clears.
#pragma once

#include <cstdint>

class T120_Object {
 public:
  static constexpr uint16_t kValidMark = 0x471F;

  T120_Object();
  virtual ~T120_Object() { valid_mark_ = 0; }
  T120_Object(const T120_Object&) = delete;
  T120_Object& operator=(const T120_Object&) = delete;

  virtual void add_reference() { ++ref_count_; }
  // At 0 nothing happens; the release that reaches 0 destroys the object.
  virtual void release_reference();
  virtual void assert_valid() const {}
  virtual bool is_valid() const { return valid_mark_ == kValidMark; }

  // Made when first asked for: every PDU and packet has a key, few are read.
  const char* get_obj_key() const;
  // Texts of 64 characters or more are ignored.
  void set_obj_key(const char* text);
  uint16_t ref_count() const { return ref_count_; }

 protected:
  // Sets the key to PREFIX followed by the object's address.
  void set_obj_key_prefix(const char* prefix);

 private:
  mutable char obj_key_[64] = {};
  mutable const char* key_prefix_ = nullptr;  // the key is still to be made from it
  uint16_t ref_count_ = 0;
  uint16_t valid_mark_ = kValidMark;
};

// Releases a held reference and forgets it.
template <class T>
void t120_release(T*& object) {
  if (object != nullptr) object->release_reference();
  object = nullptr;
}
