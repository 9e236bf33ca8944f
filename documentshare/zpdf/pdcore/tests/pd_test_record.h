// A record class for the framing tests, benchmark and fuzz target: its
// body is raw bytes; the reader takes a chosen number of them (all of its
// budget by default), so tests can leave a tail or read past the end.
#pragma once

#include <vector>

#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"

class PDTestRecord : public CPDIDObject {
 public:
  using CPDIDObject::CPDIDObject;
  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;

  std::vector<unsigned char> body;
  long readCount = -1;  // body bytes the reader takes; -1: its whole budget
  unsigned char sizeCode = 1;

  bool Do_Write(CPDArchive& ar, CPDDoc&) override {
    SeekObjectHeader(ar, sizeCode);
    if (!body.empty()) ar.Write(body.data(), body.size());
    return true;
  }
  bool Do_Read(CPDArchive& ar, CPDDoc&, unsigned long budget, CPDWbPage*) override {
    return ReadBody(ar, budget);
  }
  bool Do_Write_Early(CPDArchive& ar) override {
    const long start = ar.Tell();
    WriteHeader_Early(ar, sizeCode);
    if (!body.empty()) ar.Write(body.data(), body.size());
    const long end = ar.Tell();
    SetObjectSize(static_cast<unsigned long>(end - start));
    ar.Seek(CPDArchive::PDSeekBegin, start);
    WriteHeader_Early(ar, sizeCode);
    ar.Seek(CPDArchive::PDSeekBegin, end);
    return true;
  }
  bool Do_Read_Early(CPDArchive& ar) override {
    const int n = ReadHeader_Early(ar);
    if (n == 0) return false;
    return ReadBody(ar, GetObjectSize() - static_cast<unsigned long>(n));
  }

 private:
  bool ReadBody(CPDArchive& ar, unsigned long budget) {
    const unsigned long want = readCount < 0 ? budget : static_cast<unsigned long>(readCount);
    body.assign(want, 0);
    if (want > 0) ar.ReadExact(body.data(), want);
    return true;
  }
};
