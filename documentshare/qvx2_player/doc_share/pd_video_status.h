// The media status an embedded movie or sound object reports and is sent:
// scene, a reserved word, the position and three property words (32 bytes,
// little-endian u32 words when carried in a command).
#pragma once

#include <cstdint>

// Position: kind (0), milliseconds (-1: the object's own position) and the
// advance word (-1: the position does not move on with play time).
struct CVideoPosEx {
  CVideoPosEx() = default;
  CVideoPosEx(long v) : m_nPos(static_cast<int32_t>(v)) {}
  // Sets the kind and the position; keeps the advance word.
  CVideoPosEx& operator=(long v) {
    m_nKind = 0;
    m_nPos = static_cast<int32_t>(v);
    return *this;
  }
  uint32_t m_nKind = 0;
  int32_t m_nPos = 0;
  uint32_t m_nAdvance = 0;
};

enum : uint32_t {
  QVX_VIDEO_SCENE_STOPPED = 2,
  QVX_VIDEO_SCENE_PAUSED = 3,
  QVX_VIDEO_SCENE_PLAYING = 4,
};

struct CVideoStatus {
  uint32_t m_nScene = 0;
  uint32_t m_nReserved = 0;
  CVideoPosEx m_oPos{-1};
  uint32_t m_nProperty[3] = {0, 0, 0};
};
