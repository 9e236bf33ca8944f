// The notes channel manager: raw records carry a piece of note text in a
// small binary frame; cache records carry the whole note as a compressed
// XML document, of which only what was added at the end is shown when the
// note grew. Every change becomes a header item and a text item for the UI
// control. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "outside/tndbase/tnd_stream.h"
#include "player/channels/common/qvx_cc_mgr.h"
#include "player/channels/note_taker/note_message_item.h"
#include "player/channels/note_taker/tnd_note_xml.h"

class CQVXCCMgr : public IQVXCCMgr {
 public:
  static constexpr uint32_t kInitialBufferSize = 80 * 1024 + 1;
  // The largest plain length a cache record may give; larger records are
  // dropped before anything is allocated for them.
  static constexpr uint32_t kMaxPlainLength = 16 * 1024 * 1024;

  CQVXCCMgr() : CQVXCCMgr(nullptr) {}
  explicit CQVXCCMgr(IQVXUICtrl* ctrl);
  ~CQVXCCMgr() override;

  int ParseMessage() override;
  // Also forgets the last note: after a clear the next note is shown whole.
  int ClearAll() override;
  void ParseNotesPdu(CTempPdu* pdu);
  // False when the record shows nothing (a text length of 0 or less, or one
  // longer than the bytes left, which drops the record whole).
  bool HandleNotesDataPdu(TNDDataStream& stream, unsigned long time, unsigned short kind);
  void ParseCacheNotesPdu(CTempPdu* pdu);
  int HandleNotesCachePdu(unsigned long uniqueId, std::string& text, unsigned long time, unsigned short kind);
  void AddEvent(BaseItem* event);

  const std::string& GetLastNote() const { return m_strLastNote; }
  uint32_t GetBufferSize() const { return m_nBufferSize; }

 private:
  void AddHeaderItem(int32_t senderId, uint32_t time, unsigned short kind);

  std::unique_ptr<CCompressEngine> m_pEngine;
  std::string m_strLastNote;
  std::unique_ptr<unsigned char[]> m_pBuffer;
  uint32_t m_nBufferSize = 0;
};
