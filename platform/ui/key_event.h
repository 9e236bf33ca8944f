// A key press or release. key names the keys that have no text; text is
// what the key typed (UTF-8, empty for those keys and for releases).
#pragma once

#include <cstdint>
#include <string>

namespace platform::ui {

struct KeyEvent {
  enum class Type { kDown, kUp };
  enum class Key {
    kCharacter,  // see text
    kReturn, kTab, kEscape, kBackspace, kDelete,
    kLeft, kRight, kUp, kDown, kHome, kEnd, kPageUp, kPageDown,
    kFunction,  // F1..F24, see function
    kOther,
  };

  Type type = Type::kDown;
  Key key = Key::kCharacter;
  std::string text;
  uint32_t modifiers = 0;  // Modifier bits
  int function = 0;        // 1 for F1, ...; 0 unless key is kFunction
  bool is_repeat = false;

  static KeyEvent Character(std::string text, uint32_t modifiers = 0) {
    KeyEvent e;
    e.text = std::move(text);
    e.modifiers = modifiers;
    return e;
  }
  static KeyEvent Special(Key key, uint32_t modifiers = 0) {
    KeyEvent e;
    e.key = key;
    e.modifiers = modifiers;
    if (key == Key::kTab) e.text = "\t";
    if (key == Key::kReturn) e.text = "\r";
    return e;
  }
  static KeyEvent Function(int number, uint32_t modifiers = 0) {
    KeyEvent e = Special(Key::kFunction, modifiers);
    e.function = number;
    return e;
  }
};

}  // namespace platform::ui
