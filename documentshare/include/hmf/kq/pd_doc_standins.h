// What the base library's lists, compression, logging, shims and URL titles
// use of the document model, the drawing layer and the viewer application,
// reduced to what they need: the document object base, the document
// archive and its file form, the opaque drawing context, the application
// pointers and the viewer's integer parse. Those subsystems take these
// over when they are written.
#pragma once

#include <cstdint>

class CPDWbPage;
class CPDRendering;
struct tagPDRect;

// The document object base. Virtual slots in this order.
class CPDObject {
 public:
  CPDObject() = default;
  virtual ~CPDObject() {}
  virtual int OnCommand(int /*command*/, unsigned long /*param*/) { return 0; }
  virtual int HandleCommand(int /*command*/, unsigned long /*param*/) { return 0; }
  virtual void Draw(void* /*context*/, CPDWbPage* /*page*/) {}
  virtual void Draw(CPDRendering& /*rendering*/, CPDWbPage* /*page*/) {}
  virtual unsigned long GetSerializeSize() { return 0; }
  virtual void GetBound(tagPDRect& /*bound*/) {}

 protected:
  int32_t m_nID = -1;
};

// The document archive, with the signatures of the document model's own. A
// 32-bit unsigned value is stored as 4 bytes, least significant first; a
// value that cannot be read whole reads as 0.
class CPDArchive {
 public:
  virtual ~CPDArchive() = default;
  // Raw bytes at the current position; the count moved (-1 on failure).
  virtual long Write(const unsigned char* data, unsigned long length) = 0;
  virtual long Read(unsigned char* data, unsigned long length) = 0;
  // Size in bytes; 0 for an empty archive.
  virtual long GetArchiveSize() = 0;

  CPDArchive& operator<<(unsigned long value);
  CPDArchive& operator>>(unsigned long& value);
};

// The archive over a POSIX file. Access 2 and 3 open for reading and
// writing and create a missing file (3 with sharing 1: read-only); access 5
// also truncates it. New files get 0400 for sharing 1, 0200 for sharing 2,
// else 0600.
class CPDFileArchive : public CPDArchive {
 public:
  CPDFileArchive() = default;
  CPDFileArchive(const CPDFileArchive&) = delete;
  CPDFileArchive& operator=(const CPDFileArchive&) = delete;
  ~CPDFileArchive() override { Close(); }

  // False for a null path, when a file is already open or it cannot be
  // opened.
  bool OpenFile(const wchar_t* path, int access, int sharing);
  long Write(const unsigned char* data, unsigned long length) override;
  long Read(unsigned char* data, unsigned long length) override;
  // Leaves the position where it is.
  long GetArchiveSize() override;
  void Close();

 private:
  int m_fd = -1;
};

// The drawing context of the drawing layer; only passed through here.
class GraphicContext;

// The viewer application object and its interface; only stored here.
class CDvApp;
class IPDAppIF;

// 0 for null; otherwise the integer value of the text's leading number.
int mac_wtoi(const wchar_t* text);
