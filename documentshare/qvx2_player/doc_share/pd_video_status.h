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

// The 32-byte stored form: eight little-endian u32 words (scene, reserved,
// position kind, position, advance word, three properties).
inline constexpr unsigned kVideoStatusSize = 32;

inline void PDReadVideoStatus(const unsigned char* p, CVideoStatus& s) {
  auto word = [p](unsigned i) {
    return uint32_t{p[4 * i]} | uint32_t{p[4 * i + 1]} << 8 | uint32_t{p[4 * i + 2]} << 16 |
           uint32_t{p[4 * i + 3]} << 24;
  };
  s.m_nScene = word(0);
  s.m_nReserved = word(1);
  s.m_oPos.m_nKind = word(2);
  s.m_oPos.m_nPos = static_cast<int32_t>(word(3));
  s.m_oPos.m_nAdvance = word(4);
  for (unsigned i = 0; i < 3; ++i) s.m_nProperty[i] = word(5 + i);
}

inline void PDWriteVideoStatus(const CVideoStatus& s, unsigned char* p) {
  const uint32_t words[8] = {s.m_nScene,
                             s.m_nReserved,
                             s.m_oPos.m_nKind,
                             static_cast<uint32_t>(s.m_oPos.m_nPos),
                             s.m_oPos.m_nAdvance,
                             s.m_nProperty[0],
                             s.m_nProperty[1],
                             s.m_nProperty[2]};
  for (unsigned i = 0; i < 8; ++i)
    for (unsigned b = 0; b < 4; ++b) p[4 * i + b] = static_cast<unsigned char>(words[i] >> (8 * b));
}
