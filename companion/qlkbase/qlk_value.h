// The values messages and time stamps carry: null, bool, number, text,
// array, or dictionary with text keys. A value may also be absent, which a
// null-valued member is not.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/export.h"

class QVX_EXPORT QLKValue {
 public:
  struct Null {
    bool operator==(const Null&) const { return true; }
  };
  using Array = std::vector<QLKValue>;
  using Dictionary = std::map<std::string, QLKValue>;

  QLKValue() = default;  // absent
  static QLKValue null() { return QLKValue(Null{}); }
  QLKValue(bool b) : v_(b) {}
  QLKValue(int n) : v_(static_cast<double>(n)) {}
  QLKValue(long n) : v_(static_cast<double>(n)) {}
  QLKValue(long long n) : v_(static_cast<double>(n)) {}
  QLKValue(double n) : v_(n) {}
  QLKValue(const char* s) : v_(std::string(s)) {}
  QLKValue(std::string s) : v_(std::move(s)) {}
  QLKValue(Array a) : v_(std::move(a)) {}
  QLKValue(Dictionary d) : v_(std::move(d)) {}

  bool isAbsent() const { return v_.index() == 0; }
  bool isNull() const { return std::holds_alternative<Null>(v_); }
  bool isBool() const { return std::holds_alternative<bool>(v_); }
  bool isNumber() const { return std::holds_alternative<double>(v_); }
  bool isText() const { return std::holds_alternative<std::string>(v_); }
  bool isArray() const { return std::holds_alternative<Array>(v_); }
  bool isDictionary() const { return std::holds_alternative<Dictionary>(v_); }

  bool boolValue() const { return isBool() ? std::get<bool>(v_) : isNumber() && number() != 0; }
  double number() const { return isNumber() ? std::get<double>(v_) : 0; }
  // The text; "" for any other kind.
  const std::string& text() const;
  const Array& array() const;
  const Dictionary& dictionary() const;
  // These make the value an empty dictionary or array unless it is one.
  Dictionary& dictionary();
  Array& array();
  // A dictionary's member; an absent value for a missing key or another kind.
  const QLKValue& operator[](const std::string& key) const;

  bool operator==(const QLKValue& o) const { return v_ == o.v_; }
  bool operator!=(const QLKValue& o) const { return !(*this == o); }

 private:
  struct Absent {
    bool operator==(const Absent&) const { return true; }
  };
  explicit QLKValue(Null n) : v_(n) {}
  std::variant<Absent, Null, bool, double, std::string, Array, Dictionary> v_;
};
