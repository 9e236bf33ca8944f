// The framework's byte string: a std::string under the framework's name.
#pragma once

#include <string>

class CCmString : public std::string {
 public:
  using std::string::string;
  CCmString() = default;
  CCmString(const std::string& s) : std::string(s) {}
  CCmString(std::string&& s) : std::string(std::move(s)) {}
};
