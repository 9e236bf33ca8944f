#include "mediasession/common/rtsp/rtspstack/RtspMsgParser.h"

#include "mediasession/common/ms_trace.h"

namespace {

// A line as far as the data goes. A CR that ends the data is not yet a
// line end: its LF may come with the next bytes, and a message must read
// the same however its bytes are cut.
bool NextLine(CharDataParser& aParser, CharData& aLine) {
  const bool whole = aParser.GetNextLine(&aLine);
  return whole && !(aParser.AtEnd() && aLine.GetData()[aLine.GetLength() - 1] == '\r');
}

}  // namespace

bool RtspMsgParser::CreateRtspMsg(const char* aData, unsigned aLength, RtspMsg*& aMsg) {
  CharDataParser p(aData, aData + (aData != nullptr ? aLength : 0));
  CharData word;
  p.ParseUntil(&word, CharDataParser::s_MaskNonWord);
  RtspMsg* msg = nullptr;
  if (word.IsEqualNoCase("RTSP", 4)) {
    msg = new RtspResponse();
  } else {
    switch (RtspUtil::GetMethodInNumber(word)) {
      case RTSP_ANNOUNCE_METHOD: msg = new RtspAnnounceMsg(); break;
      case RTSP_DESCRIBE_METHOD: msg = new RtspDescribeMsg(); break;
      case RTSP_PLAY_METHOD: msg = new RtspPlayMsg(); break;
      case RTSP_RECORD_METHOD: msg = new RtspRecordMsg(); break;
      case RTSP_SETUP_METHOD: msg = new RtspSetupMsg(); break;
      case RTSP_TEARDOWN_METHOD: msg = new RtspTeardownMsg(); break;
      case RTSP_PAUSE_METHOD: msg = new RtspPauseMsg(); break;
      case RTSP_OPTIONS_METHOD: msg = new RtspOptionsMsg(); break;
      case RTSP_SET_PARAMETER_METHOD: msg = new RtspSetParameterMsg(); break;
      case RTSP_GET_PARAMETER_METHOD:
      case RTSP_REDIRECT_METHOD: msg = new RtspRequest(); break;
      default:
        msg = new RtspMsg();
        msg->m_bBadMsg = true;
        break;
    }
  }
  msg->AddReference();
  aMsg = msg;
  return true;
}

void RtspMsgParser::PreParseOn(const char* aData, unsigned aLength, unsigned& aConsumed, RtspMsg* aMsg, RtspMsg*& aOut) {
  aConsumed = 0;
  if (aData == nullptr) aLength = 0;
  if (aMsg != nullptr) {
    aMsg->AddReference();
    aOut = aMsg;
  } else {
    CreateRtspMsg(aData, aLength, aOut);
    if (aOut->m_bBadMsg) return;
  }
  ParseOn(aData, aLength, aConsumed, aOut);
}

void RtspMsgParser::ParseOn(const char* aData, unsigned aLength, unsigned& aConsumed, RtspMsg* m) {
  CharDataParser p(aData, aData + aLength);

  if (m->m_parseState <= RtspMsg::kStartLine) {
    CharData line;
    bool whole;
    if (!m->m_startLine.empty() && m->m_startLine.back() == '\r') {
      if (p.AtEnd()) return;
      // The CR that ended the earlier bytes: with this LF, or alone.
      if (*p.GetCurrent() == '\n')
        p.GetThruLength(&line, 1);
      else
        line = CharData(p.GetCurrent(), 0);
      whole = true;
    } else {
      whole = NextLine(p, line);
    }
    m->m_startLine.append(line.GetData() ? line.GetData() : "", static_cast<std::size_t>(line.GetLength()));
    aConsumed += static_cast<unsigned>(line.GetLength());
    if (!whole) return;
    m->m_parseState = RtspMsg::kHeaders;
  }

  if (m->m_parseState == RtspMsg::kHeaders) {
    const char* headerStart = p.GetCurrent();
    auto flush = [&] {
      m->m_headers.append(headerStart, static_cast<std::size_t>(p.GetCurrent() - headerStart));
      headerStart = p.GetCurrent();
    };
    std::size_t lineOffset = m->m_headers.size() - m->m_pendingLen;
    for (;;) {
      if (aConsumed >= aLength) {
        flush();
        m->GetContentLength();
        MS_INFO_TRACE("RtspMsgParser::PreParse->Incomplete RTSP message");
        return;
      }
      CharData piece;
      bool whole;
      if (m->m_pendingLen != 0 && m->m_headers.back() == '\r') {
        // The CR that ended the earlier bytes: with this LF, or alone.
        if (*p.GetCurrent() == '\n')
          p.GetThruLength(&piece, 1);
        else
          piece = CharData(p.GetCurrent(), 0);
        whole = true;
      } else {
        whole = NextLine(p, piece);
      }
      if (!whole) {
        m->m_pendingLen += static_cast<std::uint32_t>(piece.GetLength());
        aConsumed += static_cast<unsigned>(piece.GetLength());
        flush();
        return;
      }
      aConsumed += static_cast<unsigned>(piece.GetLength());
      CharData line = piece;
      if (m->m_pendingLen != 0) {
        // The line began in earlier bytes: read it whole where it is kept.
        flush();
        line = CharData(m->m_headers.data() + lineOffset, static_cast<int>(m->m_headers.size() - lineOffset));
      }
      if (line.IsEmptyLine()) {
        flush();
        m->m_pendingLen = 0;
        m->m_parseState = RtspMsg::kBody;
        break;
      }
      CharDataParser lp(line.GetData(), line.GetData() + line.GetLength());
      CharData name;
      lp.ParseUntil(&name, CharDataParser::s_MaskNonWord);
      const int type = RtspUtil::GetHeaderInNumber(name);
      if (type != RTSP_UNKNOWN_HDR) {
        RtspMsg::IndexEntry& e = m->m_index[type];
        if (lp.ParseThru(nullptr, ':')) {
          lp.ParseUntil(nullptr, CharDataParser::s_MaskNonSpace);
          const int passed = static_cast<int>(lp.GetCurrent() - line.GetData());
          e.offset = static_cast<std::int32_t>(lineOffset) + passed;
          e.length = line.GetLength() - passed;
        } else {
          e = RtspMsg::IndexEntry();
        }
        // A later Content-Length line replaces the one read so far.
        if (type == RTSP_CONTENT_LENGTH_HDR) m->m_iContentLength = 0;
      }
      lineOffset += static_cast<std::size_t>(line.GetLength());
      m->m_pendingLen = 0;
    }
  }

  if (m->m_parseState == RtspMsg::kBody) {
    const int length = m->GetContentLength();
    if (length <= 0) {
      m->m_bHasBody = false;
      m->m_parseState = RtspMsg::kComplete;
      return;
    }
    const std::size_t need = static_cast<std::size_t>(length) - std::min<std::size_t>(m->m_body.size(), length);
    const std::size_t available = aLength - aConsumed;
    const std::size_t take = need > available ? available : need;
    m->m_body.append(p.GetCurrent(), take);
    aConsumed += static_cast<unsigned>(take);
    m->m_bHasBody = true;
    if (take == need) m->m_parseState = RtspMsg::kComplete;
  }
}
