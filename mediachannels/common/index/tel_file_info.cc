// The audio index's telephony WAV table: one record per WAV file, paired
// with the telephony sessions, and byte ranges inside the WAV data.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "mediachannels/common/index/index_manager.h"
#include "mediachannels/common/records/mc_trace.h"

#if defined(MC_INDEX_AUDIO)

namespace {

// 0 "fmt" (first three bytes, any case), 1 "data" (any case), 2 anything else.
int CheckChunkType(const uint8_t* id) {
  // Three characters are compared, so the fourth byte, a space in a usual WAV file, may hold
  // anything.
  if (strncasecmp(reinterpret_cast<const char*>(id), "fmt", 3) == 0) return 0;
  if (strncasecmp(reinterpret_cast<const char*>(id), "data", 4) == 0) return 1;
  return 2;
}

// Built byte by byte, so neither the alignment of p nor the host's byte order matters; the caller
// must have checked that the bytes are there.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

uint32_t FrameMs(uint16_t format_tag) { return format_tag == 20 ? 30 : 20; }

// Bytes of one frame; 0 when the format gives none.
uint64_t FrameBytes(const TelSessionFileInfo& f) {
  // The product is 64 bits wide because 16, 32 and 16-bit factors can fill it. Dividing first
  // gives whole bytes per millisecond: 1 x 8000 x 8 / 8000 = 8, times 20 ms = 160. A format under
  // 8000 bits per second comes out as 0.
  return uint64_t(f.channels) * f.sampleRate * f.bitsPerSample / 8000 * FrameMs(f.formatTag);
}

}  // namespace

bool CIndexManager::DecodeWAVFile(uint32_t length, const uint8_t* bytes, uint32_t file_id) {
  // Cleared ahead of the checks, so even a refused file makes GetTelSession report nothing until
  // CreateTelFileInfo has run again.
  m_telCreated = false;
  if (bytes == nullptr || length <= 35) {
    MacInfoTrace2(kQvxVoipModule, "the Tel Index is too small for decode");
    return false;
  }
  if (m_telCount >= int(m_telFiles.size())) {
    MacInfoTrace2(kQvxVoipModule, "the Tel table is full: file %u ignored", file_id);
    return false;
  }
  TelSessionFileInfo f;
  bool have_format = false;
  // The walk starts behind the 12 bytes of RIFF head, which are not checked. pos has 64 bits so
  // that a huge chunk size ends the loop instead of wrapping back into the buffer.
  for (uint64_t pos = 12; pos + 8 <= length;) {
    const uint8_t* chunk = bytes + pos;
    const uint32_t size = Le32(chunk + 4);
    const int type = CheckChunkType(chunk);
    if (type == 0) {
      // 24 is the 8-byte chunk head plus the 16 bytes of format fields read below.
      if (pos + 24 > length) return false;
      std::memcpy(f.chunkId, chunk, 4);
      f.chunkSize = size;
      f.formatTag = Le16(chunk + 8);
      f.channels = Le16(chunk + 10);
      f.sampleRate = Le32(chunk + 12);
      f.bytesPerSecond = Le32(chunk + 16);
      f.blockAlign = Le16(chunk + 20);
      f.bitsPerSample = Le16(chunk + 22);
      have_format = true;
    } else if (type == 1) {
      // The data must follow a usable format, and its start fit the field.
      if (!have_format || f.channels == 0 || f.sampleRate == 0 || f.bitsPerSample == 0 || FrameBytes(f) == 0 ||
          pos + 8 > 0xFFFF) {
        MacInfoTrace2(kQvxVoipModule, "WAV file message error");
        return false;
      }
      // The declared size is taken as it stands; the samples need not be in the buffer, so a
      // caller can pass just the head of the file.
      f.dataLength = size;
      f.dataOffset = uint16_t(pos + 8);
      f.fileId = file_id;
      m_telFiles[size_t(m_telCount++)] = f;
      return true;
    }
    pos += 8 + uint64_t(size);
  }
  return false;
}

bool CIndexManager::GetWAVInfo(const TelSessionFileInfo& file, uint32_t& frame_bytes, uint32_t& frame_ms,
                               uint16_t& format_tag) {
  const uint64_t b = FrameBytes(file);
  // The outputs are written only after this check, so a failed call leaves them alone.
  if (b == 0 || b > UINT32_MAX) return false;
  frame_bytes = uint32_t(b);
  frame_ms = FrameMs(file.formatTag);
  format_tag = file.formatTag;
  return true;
}

bool CIndexManager::GetWAVInfo(uint32_t& frame_bytes, uint32_t& frame_ms, uint16_t& format_tag) {
  // The first record speaks for the whole table: the first one decoded, or after CreateTelFileInfo
  // the one with the lowest file id.
  if (m_telCount == 0) return false;
  return GetWAVInfo(m_telFiles[0], frame_bytes, frame_ms, format_tag);
}

bool CIndexManager::RemoveAnInvalidSessionInfo(int& count, SessionInfo* sessions) {
  if (sessions == nullptr) return false;
  for (int i = 0; i < count; ++i) {
    // The second test is needed because the difference is unsigned: 5000 to 4000 gives 4294966296,
    // which is not below 1000.
    if (sessions[i].endTime - sessions[i].startTime < 1000 || sessions[i].endTime < sessions[i].startTime) {
      std::copy(sessions + i + 1, sessions + count, sessions + i);
      --count;
      return true;
    }
  }
  return false;
}

bool CIndexManager::CreateTelFileInfo(int& session_count, SessionInfo* sessions, uint32_t end_time) {
  if (m_telCreated) return true;
  if (m_telCount == 0 || session_count <= 0 || sessions == nullptr) return false;
  // Short sessions go one at a time, and just while sessions outnumber files. With equal counts a
  // short session keeps its file.
  while (m_telCount < session_count && RemoveAnInvalidSessionInfo(session_count, sessions)) {
  }
  TelSessionFileInfo* files = m_telFiles.data();
  // Files and sessions are paired by position, so both lists must be sorted first: files by id,
  // sessions by start time.
  std::stable_sort(files, files + m_telCount, [](const TelSessionFileInfo& a, const TelSessionFileInfo& b) {
    return GetCompareFileValue(a) < GetCompareFileValue(b);
  });
  std::stable_sort(sessions, sessions + session_count, [](const SessionInfo& a, const SessionInfo& b) {
    return GetCompareSessionValue(a) < GetCompareSessionValue(b);
  });
  for (int i = 0; i < m_telCount; ++i) {
    TelSessionFileInfo& f = files[i];
    uint32_t start, end;
    if (i < session_count) {
      start = sessions[i].startTime;
      end = sessions[i].endTime;
    } else if (i > 0) {
      // A file without a session is placed 1 ms after the end of the file before it.
      start = files[i - 1].endTime + 1;
      end = files[i - 1].endTime + 2;
    } else {
      start = 0;
      end = 1;
    }
    const uint32_t d = FrameMs(f.formatTag);
    const uint64_t b = FrameBytes(f);
    if (b * d == 0) {
      MacErrorTrace2(kQvxVoipModule, "CIndexManager::CreateTelFileInfo frameSize = %d,  frequence = %d", int(b),
                     int(f.sampleRate));
      break;
    }
    f.startTime = start;
    // The end follows from the data, not from the session: 80000 / 160 x 20 + 0 = 10000. The last
    // partial frame is not counted, and the sum is capped at 32 bits.
    end = uint32_t(std::min<uint64_t>(f.dataLength / b * d + start, UINT32_MAX));
    f.endTime = end;
    (void)end;
    // The previous file's data runs into this file's start, so it is cut to end 1 ms before. With
    // a start of 6000, an end of 10000 becomes 5999 and 80000 bytes become 5999 x 160 / 20 =
    // 47992.
    if (i > 0 && files[i - 1].endTime > start) {
      TelSessionFileInfo& prev = files[i - 1];
      MacInfoTrace2(kQvxVoipModule, "telephone WAV[%d] problem file startTime %d, endTime %d, fileID %d, WaveLength %d",
                    i - 1, int(prev.startTime), int(prev.endTime), int(prev.fileId), int(prev.dataLength));
      prev.endTime = start - 1;
      const uint64_t kept = uint64_t(prev.endTime - prev.startTime) * b / d;
      if (kept < prev.dataLength) prev.dataLength = uint32_t(kept);
    }
    // 172800000 ms is 48 hours; a longer span is ended by the caller's end_time instead. The data
    // length stays.
    if (f.endTime - f.startTime > 172800000u) f.endTime = end_time - 1;
  }
  m_telCreated = true;
  return true;
}

bool CIndexManager::GetTelOffset(uint32_t start, uint32_t end, uint32_t& real_start, uint32_t& real_end,
                                 uint32_t& first_file_id, uint32_t& first_offset, uint32_t& first_length,
                                 uint32_t& last_file_id, uint32_t& last_offset, uint32_t& last_length) {
  if (m_telCount == 0) {
    MacInfoTrace2(kQvxVoipModule, "ERROR, tel session info is not created");
    return false;
  }
  if (start >= end) {
    MacInfoTrace2(kQvxVoipModule, "ERROR, Tel session request data start time >= end time ");
    return false;
  }
  const TelSessionFileInfo* files = m_telFiles.data();
  // The search below reads the times set by CreateTelFileInfo, which must have run before.
  // last_offset and last_length are written only when the range ends in another file than it
  // starts in.
  real_start = start;
  real_end = end;
  first_file_id = last_file_id = 0;
  int first = -1, last = -1;
  for (int i = 0; i < m_telCount; ++i) {
    // The first file that ends at or after start. If start lies in the gap before it, real_start
    // moves up to the file's own start.
    if (first < 0 && files[i].endTime >= start) {
      first = i;
      first_file_id = files[i].fileId;
      if (files[i].startTime >= start) real_start = files[i].startTime;
    }
    // The first file that reaches end either holds it, or starts later, and then the range stops
    // at the end of the file before.
    if (files[i].endTime >= end) {
      if (files[i].startTime < end) {
        last = i;
      } else if (i == 0) {
        last = 0;
        // The whole request lies before the first file. real_start is then at least 1, so an end
        // of 0 makes the check further down refuse it.
        real_end = 0;
      } else {
        last = i - 1;
        real_end = files[i - 1].endTime;
      }
      last_file_id = files[last].fileId;
      break;
    }
  }
  if (first_file_id == 0 && last_file_id == 0) {
    MacInfoTrace2(kQvxVoipModule, "no voice data in time %d to %d", int(start), int(end));
    return false;
  }
  if (first < 0) return false;
  if (last < 0 || last_file_id < first_file_id) {
    last = first;
    last_file_id = first_file_id;
  }
  const TelSessionFileInfo& f = files[first];
  if (real_end < real_start) {
    MacInfoTrace2(kQvxVoipModule, "TEL session Real Start time > Real end Time");
    first_offset = f.dataOffset;
    return false;
  }
  uint32_t b = 0, d = 0;
  uint16_t tag = 0;
  if (!GetWAVInfo(f, b, d, tag)) {
    MacInfoTrace2(kQvxVoipModule, "WAV file message error");
    return false;
  }
  // Rounded down to a whole frame: 1000 ms into the file gives 44 + 50 x 160 = 8044.
  first_offset = f.dataOffset + (real_start - f.startTime) / d * b;
  if (first == last) {
    // A range past the file's end is reported with length 0 and real_end pulled back to that end.
    if (real_end > f.endTime) {
      first_length = 0;
      real_end = f.endTime;
    } else {
      // The frame holding real_end is included: 1000 to 3000 is 2000 / 20 + 1 = 101 frames or
      // 16160 bytes, and real_end becomes 3019.
      first_length = b * ((real_end - real_start) / d + 1);
      real_end = real_start + d * (first_length / b) - 1;
    }
  } else {
    const TelSessionFileInfo& l = files[last];
    first_length = f.dataLength - first_offset;
    last_offset = l.dataOffset;
    // Counted from the last file's own start: 20000 to 25000 is 251 frames, 40160 bytes.
    last_length = b * ((real_end - l.startTime) / d + 1);
    real_end = l.startTime + d * (last_length / b) - 1;
  }
  return true;
}

TelSessionFileInfo* CIndexManager::GetTelSession(int& n) {
  if (!m_telCreated) {
    n = 0;
    return nullptr;
  }
  n = m_telCount;
  // Points into the table itself, so SetTelSessionFileInfoMaxCount can leave it dangling when it
  // grows the table.
  return m_telFiles.data();
}

uint16_t CIndexManager::GetTelSessionOffset(uint32_t file_id) {
  if (!m_telCreated) return 0;
  for (int i = 0; i < m_telCount; ++i) {
    if (m_telFiles[size_t(i)].fileId == file_id) return m_telFiles[size_t(i)].dataOffset;
  }
  // 0 cannot be mistaken for an offset, since decoded data starts behind the 12-byte RIFF head.
  return 0;
}

bool CIndexManager::GetTelSessionFileInfoCount(int& n) {
  // Unlike GetTelSession, a refusal leaves n untouched.
  if (!m_telCreated) return false;
  n = m_telCount;
  return true;
}

// Also answers before CreateTelFileInfo has run; the records then carry no times yet.
TelSessionFileInfo* CIndexManager::GetTelSessionFileInfo() { return m_telCount == 0 ? nullptr : m_telFiles.data(); }

// The table grows but never shrinks, and growing can move the records, so pointers handed out
// before must be fetched again.
void CIndexManager::SetTelSessionFileInfoMaxCount(int n) {
  // Records decoded so far are kept.
  if (n >= 0 && int(m_telFiles.size()) < n) m_telFiles.resize(size_t(n) + 1);
}

#endif  // MC_INDEX_AUDIO
