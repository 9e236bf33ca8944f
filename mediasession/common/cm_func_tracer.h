// Traces "Enter <function>" when made and "Leave <function>" when it goes
// out of scope, at information level, while the module traces at that
// level. Both names are borrowed.
#pragma once

#include "platform/base/export.h"

class QVX_EXPORT CCmT120FuncTracer {
 public:
  CCmT120FuncTracer(const char* aModule, const char* aFunction);
  virtual ~CCmT120FuncTracer();
  CCmT120FuncTracer(const CCmT120FuncTracer&) = delete;
  CCmT120FuncTracer& operator=(const CCmT120FuncTracer&) = delete;

 private:
  void Trace(const char* word) const;

  const char* m_pszModule;
  const char* m_pszFunction;
};
