/*
 * Parses an HTTP answer as a state machine that can pause at any byte and go on with the next
 * piece. Feed switches on m_part; the line handlers check their line and pick the next part, and
 * OnHeadersEnd decides how the body is delimited. m_line carries an unfinished line between calls,
 * m_left and m_bodyBytes the progress of the body. Done and failed are final, so a reader serves
 * one final answer. Body bytes appended before a failure stay in the caller's string.
 */
#include "outside/quorvan/cm_http_response_reader.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsTokenChar(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string Trim(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  const std::size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Walks the list element by element: "5, 5" gives 5, while "5, 6" and "5," give false. aLength is
// written only on success.
bool CCmHttpResponseReader::ReadContentLength(const std::string& aValue, std::uint64_t& aLength) {
  bool have = false;
  std::uint64_t first = 0;
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = aValue.find(',', at);
    const std::string element = Trim(aValue.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    // 1*DIGIT: no sign, no blank inside, at least one digit.
    if (element.empty()) return false;
    std::uint64_t v = 0;
    for (const char c : element) {
      if (c < '0' || c > '9') return false;
      const unsigned d = static_cast<unsigned>(c - '0');
      // Tests before multiplying that v * 10 + d fits. With v at 1844674407370955161, a next digit
      // 5 gives exactly UINT64_MAX and passes, while 6 is refused.
      if (v > (UINT64_MAX - d) / 10) return false;
      v = v * 10 + d;
    }
    if (have && v != first) return false;
    have = true;
    first = v;
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  aLength = first;
  return true;
}

const std::string* CCmHttpResponseReader::FindHeader(const std::string& aName) const {
  const std::string want = Lower(aName);
  for (const auto& [name, value] : m_headers)
    if (Lower(name) == want) return &value;
  return nullptr;
}

// Returns false so that a handler can refuse and leave in one statement. The text is kept as a
// pointer, so it must outlive the reader; the callers pass literals.
bool CCmHttpResponseReader::Fail(const char* aWhy) {
  m_state = State::kFailed;
  m_error = aWhy;
  m_line.clear();
  return false;
}

// False means either that more bytes are needed, with all input taken into m_line, or that the
// limit was passed and Fail was called; Feed tells them apart by m_state.
bool CCmHttpResponseReader::TakeLine(const std::uint8_t*& aData, const std::uint8_t* aEnd, std::size_t aLimit,
                                     std::string& aLine) {
  const std::uint8_t* lf = std::find(aData, aEnd, static_cast<std::uint8_t>('\n'));
  m_line.append(reinterpret_cast<const char*>(aData), static_cast<std::size_t>(lf - aData));
  aData = lf == aEnd ? aEnd : lf + 1;
  // The CR of a CRLF ending is counted with the line until the LF comes.
  const std::size_t length = m_line.size() - (!m_line.empty() && m_line.back() == '\r' ? 1 : 0);
  // Tested on an unfinished line too, so a line that never ends is refused once it passes the
  // limit.
  if (length > aLimit) return Fail("line too long");
  if (lf == aEnd) return false;
  aLine.swap(m_line);
  m_line.clear();
  if (!aLine.empty() && aLine.back() == '\r') aLine.pop_back();
  return true;
}

bool CCmHttpResponseReader::OnStatusLine(const std::string& aLine) {
  // "HTTP/1.x NNN reason"; the reason may be missing.
  if (aLine.size() < 12 || aLine.compare(0, 7, "HTTP/1.") != 0 || (aLine[7] != '0' && aLine[7] != '1') ||
      aLine[8] != ' ')
    return Fail("bad status line");
  // In "HTTP/1.1 200 OK" the digits sit at 9 to 11 and the blank at 12; a line of exactly 12
  // characters has no reason.
  long status = 0;
  for (int i = 9; i < 12; ++i) {
    if (aLine[i] < '0' || aLine[i] > '9') return Fail("bad status code");
    status = status * 10 + (aLine[i] - '0');
  }
  if (status < 100 || (aLine.size() > 12 && aLine[12] != ' ')) return Fail("bad status code");
  for (std::size_t i = 12; i < aLine.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(aLine[i]);
    if ((c < 0x20 && c != '\t') || c == 0x7F) return Fail("control byte in status line");
  }
  if (status == 101) return Fail("protocol switch");
  m_status = status;
  m_part = Part::kHeaders;
  return true;
}

bool CCmHttpResponseReader::OnHeaderLine(const std::string& aLine, bool aTrailer) {
  if (++m_headerCountSeen > m_limits.headerCount) return Fail("too many headers");
  const std::size_t colon = aLine.find(':');
  if (colon == 0 || colon == std::string::npos) return Fail("bad header line");
  for (std::size_t i = 0; i < colon; ++i)
    if (!IsTokenChar(static_cast<unsigned char>(aLine[i]))) return Fail("bad header name");
  for (std::size_t i = colon + 1; i < aLine.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(aLine[i]);
    if ((c < 0x20 && c != '\t') || c == 0x7F) return Fail("control byte in header value");
  }
  // Trailers are checked like headers but not kept, so FindHeader does not see them.
  if (!aTrailer) m_headers.emplace_back(aLine.substr(0, colon), Trim(aLine.substr(colon + 1)));
  return true;
}

bool CCmHttpResponseReader::OnHeadersEnd() {
  if (m_status < 200) {
    // An interim answer: the real one follows on the same connection.
    ResetForNextAnswer();
    return true;
  }
  // These answers have no body, so a length or coding header in them is not looked at.
  if (m_status == 204 || m_status == 304) {
    m_part = Part::kEnd;
    return true;
  }
  bool haveTe = false;
  std::string lastCoding;
  bool haveLength = false;
  std::uint64_t length = 0;
  for (const auto& [name, value] : m_headers) {
    const std::string n = Lower(name);
    if (n == "transfer-encoding") {
      haveTe = true;
      // The last coding named decides: "gzip, chunked" is read by chunks, and their content is
      // handed on still in gzip.
      const std::size_t comma = value.rfind(',');
      const std::string last = Lower(Trim(comma == std::string::npos ? value : value.substr(comma + 1)));
      if (!last.empty()) lastCoding = last;
    } else if (n == "content-length") {
      // Repeated lengths, in one header or several, must all agree.
      std::uint64_t v = 0;
      if (!ReadContentLength(value, v)) return Fail("bad content length");
      if (haveLength && v != length) return Fail("conflicting content lengths");
      haveLength = true;
      length = v;
    }
  }
  // A transfer coding decides over any length.
  if (haveTe) {
    m_part = lastCoding == "chunked" ? Part::kChunkSize : Part::kToClose;
    return true;
  }
  if (haveLength) {
    if (length > m_limits.body) return Fail("body too long");
    m_left = length;
    m_part = length == 0 ? Part::kEnd : Part::kBody;
    return true;
  }
  m_part = Part::kToClose;
  return true;
}

bool CCmHttpResponseReader::OnChunkSize(const std::string& aLine) {
  std::uint64_t size = 0;
  std::size_t i = 0;
  for (; i < aLine.size(); ++i) {
    const int v = HexValue(aLine[i]);
    if (v < 0) break;
    // At most 15 digits are taken, so size stays below 2 to the 60th and the multiplication cannot
    // wrap.
    if (i >= 15) return Fail("chunk size too long");
    size = size * 16 + static_cast<std::uint64_t>(v);
  }
  if (i == 0) return Fail("bad chunk size");
  // Only blanks, then extensions, may follow.
  const std::size_t rest = aLine.find_first_not_of(" \t", i);
  if (rest != std::string::npos && aLine[rest] != ';') return Fail("bad chunk size");
  for (std::size_t k = i; k < aLine.size(); ++k) {
    const unsigned char c = static_cast<unsigned char>(aLine[k]);
    if ((c < 0x20 && c != '\t') || c == 0x7F) return Fail("control byte in chunk line");
  }
  // m_bodyBytes never passes the limit, so the subtraction cannot wrap. With a limit of 1000 and
  // 900 bytes read, a chunk of 100 passes and one of 101 is refused before its data.
  if (size > m_limits.body - m_bodyBytes) return Fail("body too long");
  m_left = size;
  m_part = size == 0 ? Part::kTrailers : Part::kChunkData;
  return true;
}

// m_headerBytes and m_headerCountSeen run on, so interim answers and the final one share one
// header allowance.
void CCmHttpResponseReader::ResetForNextAnswer() {
  m_part = Part::kStatus;
  m_status = 0;
  m_headers.clear();
}

CCmHttpResponseReader::State CCmHttpResponseReader::Feed(const std::uint8_t* aData, std::size_t aLen,
                                                         std::string& aBody) {
  const std::uint8_t* p = aData;
  const std::uint8_t* end = aData + (aData == nullptr ? 0 : aLen);
  std::string line;
  // kEnd needs no input: without that test, an answer ending exactly with the last byte would stay
  // kReading after this call.
  while (m_state == State::kReading && (p < end || m_part == Part::kEnd)) {
    switch (m_part) {
      case Part::kStatus:
        if (!TakeLine(p, end, m_limits.statusLine, line)) break;
        OnStatusLine(line);
        break;
      case Part::kHeaders:
      case Part::kTrailers: {
        // Cannot wrap, since TakeLine gives no line longer than the room left. Line endings are
        // not counted.
        const std::size_t room = m_limits.headerBytes - m_headerBytes;
        if (!TakeLine(p, end, room, line)) break;
        m_headerBytes += line.size();
        if (line.empty()) {
          if (m_part == Part::kTrailers)
            m_part = Part::kEnd;
          else
            OnHeadersEnd();
        } else if (line[0] == ' ' || line[0] == '\t') {
          Fail("folded header line");
        } else {
          OnHeaderLine(line, m_part == Part::kTrailers);
        }
        break;
      }
      case Part::kBody:
      case Part::kChunkData: {
        // Takes what is there, up to the end of the body or chunk, so either may span several
        // calls and later bytes stay for the next part.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(m_left, static_cast<std::uint64_t>(end - p)));
        aBody.append(reinterpret_cast<const char*>(p), n);
        p += n;
        m_left -= n;
        m_bodyBytes += n;
        if (m_left == 0) m_part = m_part == Part::kBody ? Part::kEnd : Part::kChunkEnd;
        break;
      }
      case Part::kChunkEnd:
        // Nothing but the line ending may follow a chunk's data.
        if (!TakeLine(p, end, 0, line)) break;
        m_part = Part::kChunkSize;
        break;
      case Part::kChunkSize:
        // A size line: up to 16 hex digits and its extensions.
        if (!TakeLine(p, end, m_limits.statusLine, line)) break;
        OnChunkSize(line);
        break;
      case Part::kToClose: {
        const std::size_t n = static_cast<std::size_t>(end - p);
        if (n > m_limits.body - m_bodyBytes) {
          Fail("body too long");
          break;
        }
        aBody.append(reinterpret_cast<const char*>(p), n);
        m_bodyBytes += n;
        p = end;
        break;
      }
      case Part::kEnd:
        m_state = State::kDone;
        break;
    }
  }
  return m_state;
}

// The close completes an answer that is read up to it; a body short of its length, or chunks
// without their closing part, fail here.
CCmHttpResponseReader::State CCmHttpResponseReader::Finish() {
  if (m_state != State::kReading) return m_state;
  if (m_part == Part::kToClose || m_part == Part::kEnd) {
    m_state = State::kDone;
    return m_state;
  }
  Fail("connection ended early");
  return m_state;
}
