// Reads one HTTP/1.1 answer from the bytes of its connection, piece by
// piece as they arrive: the status line, the headers, then the body by
// Content-Length, by chunks, or up to the end of the connection. Each part
// has a size limit, and an answer that passes one, or that does not parse,
// is refused as a whole: a server cannot make the reader keep unbounded
// text, and nothing after a refusal is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/export.h"

class QVX_EXPORT CCmHttpResponseReader {
 public:
  struct Limits {
    std::size_t statusLine = 1024;
    std::size_t headerBytes = 16 * 1024;  // all header lines together, trailers included
    std::size_t headerCount = 100;
    std::size_t body = 1024 * 1024;
  };

  enum class State { kReading, kDone, kFailed };

  CCmHttpResponseReader() : CCmHttpResponseReader(Limits()) {}
  explicit CCmHttpResponseReader(const Limits& aLimits) : m_limits(aLimits) {}

  // Takes the next bytes of the connection and appends the body bytes
  // among them to aBody. Bytes after a complete answer are left unread.
  State Feed(const std::uint8_t* aData, std::size_t aLen, std::string& aBody);
  // The connection ended: an answer whose body runs to the end is complete
  // now; any other answer still being read is refused.
  State Finish();

  State GetState() const { return m_state; }
  // 0 until the status line is read.
  long GetStatus() const { return m_status; }
  // In arrival order, names as they came; the value without surrounding
  // blanks.
  const std::vector<std::pair<std::string, std::string>>& GetHeaders() const { return m_headers; }
  // The first header of that name (any case), or null.
  const std::string* FindHeader(const std::string& aName) const;
  // Why the answer was refused, for traces.
  const char* GetError() const { return m_error; }

  // One Content-Length field value: a length of one or more digits, or a
  // list of such lengths that all agree, each with blanks about it. False
  // for anything else, an element without digits or sign included, and
  // for a length past 64 bits.
  static bool ReadContentLength(const std::string& aValue, std::uint64_t& aLength);

 private:
  enum class Part { kStatus, kHeaders, kBody, kChunkSize, kChunkData, kChunkEnd, kTrailers, kToClose, kEnd };

  bool Fail(const char* aWhy);
  // A line without its ending, or false while it is incomplete (and
  // within aLimit).
  bool TakeLine(const std::uint8_t*& aData, const std::uint8_t* aEnd, std::size_t aLimit, std::string& aLine);
  bool OnStatusLine(const std::string& aLine);
  bool OnHeaderLine(const std::string& aLine, bool aTrailer);
  bool OnHeadersEnd();
  bool OnChunkSize(const std::string& aLine);
  void ResetForNextAnswer();

  Limits m_limits;
  State m_state = State::kReading;
  Part m_part = Part::kStatus;
  const char* m_error = "";
  std::string m_line;
  long m_status = 0;
  std::vector<std::pair<std::string, std::string>> m_headers;
  std::size_t m_headerBytes = 0;
  std::size_t m_headerCountSeen = 0;
  std::uint64_t m_left = 0;       // body or chunk bytes still to come
  std::uint64_t m_bodyBytes = 0;  // body bytes so far
};
