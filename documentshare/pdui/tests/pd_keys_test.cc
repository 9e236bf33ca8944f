/*
 * Follows a key press through its two steps: PDUniCharFromKeyEvent makes one 16-bit character of
 * the event, and GetPDKeyfromUniChar turns that into the engine's key code, 0 for keys without
 * one. The quick start type list is checked separately.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "documentshare/pdui/pd_canvas_view.h"
#include "documentshare/dvsrc/pd_media_types.h"
#include "platform/ui/key_event.h"

namespace {

using platform::ui::KeyEvent;

TEST(PdKeysTest, KeyEventsMapToTheEnginesKeyCodes) {
  struct Case {
    KeyEvent event;
    unsigned short code;
  };
  const Case cases[] = {
      {KeyEvent::Character(" "), 32},
      {KeyEvent::Special(KeyEvent::Key::kUp), 38},
      {KeyEvent::Special(KeyEvent::Key::kDown), 40},
      {KeyEvent::Special(KeyEvent::Key::kLeft), 37},
      {KeyEvent::Special(KeyEvent::Key::kRight), 39},
      {KeyEvent::Special(KeyEvent::Key::kHome), 36},
      {KeyEvent::Special(KeyEvent::Key::kEnd), 35},
      {KeyEvent::Special(KeyEvent::Key::kPageUp), 33},
      {KeyEvent::Special(KeyEvent::Key::kPageDown), 34},
      {KeyEvent::Character("a"), 0},
      {KeyEvent::Character("\xC3\xA9"), 0},  // é
      {KeyEvent::Special(KeyEvent::Key::kEscape), 0},
      {KeyEvent::Special(KeyEvent::Key::kReturn), 0},
  };
  // é gets code 0 in the second step, since the first does produce a character for it, as the next
  // check shows.
  for (const Case& c : cases) EXPECT_EQ(GetPDKeyfromUniChar(PDUniCharFromKeyEvent(c.event)), c.code) << c.event.text;
  // The two UTF-8 bytes carry the bits 3 and 0x29: 3 * 64 + 0x29 = 0xE9.
  EXPECT_EQ(PDUniCharFromKeyEvent(KeyEvent::Character("\xC3\xA9")), 0xE9);
  EXPECT_EQ(PDUniCharFromKeyEvent(KeyEvent::Character("\xEF\x9C\x80")), 0xF700);  // the up-arrow character itself
  EXPECT_EQ(PDUniCharFromKeyEvent(KeyEvent::Character("\xC3")), 0);              // cut short
}

TEST(PdKeysTest, QuickStartTypesAreOneSortedListOfExtensions) {
  const auto& types = AllTypesInQuickStart();
  EXPECT_TRUE(std::is_sorted(types.begin(), types.end()));
  for (const char* t : {"mov", "mp4", "m4v", "avi", "flv", "mp3"})
    EXPECT_NE(std::find(types.begin(), types.end(), t), types.end()) << t;
  // Equal addresses mean that callers share one list that is not rebuilt per call.
  EXPECT_EQ(&types, &AllTypesInQuickStart());
}

}  // namespace
