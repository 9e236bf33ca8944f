#include "companion/qlkbase/qlk_value.h"

const std::string& QLKValue::text() const {
  static const std::string empty;
  return isText() ? std::get<std::string>(v_) : empty;
}

const QLKValue::Array& QLKValue::array() const {
  static const Array empty;
  return isArray() ? std::get<Array>(v_) : empty;
}

const QLKValue::Dictionary& QLKValue::dictionary() const {
  static const Dictionary empty;
  return isDictionary() ? std::get<Dictionary>(v_) : empty;
}

QLKValue::Dictionary& QLKValue::dictionary() {
  if (!isDictionary()) v_ = Dictionary{};
  return std::get<Dictionary>(v_);
}

const QLKValue& QLKValue::operator[](const std::string& key) const {
  static const QLKValue absent;
  if (!isDictionary()) return absent;
  const Dictionary& d = std::get<Dictionary>(v_);
  auto it = d.find(key);
  return it == d.end() ? absent : it->second;
}

QLKValue::Array& QLKValue::array() {
  if (!isArray()) v_ = Array{};
  return std::get<Array>(v_);
}
