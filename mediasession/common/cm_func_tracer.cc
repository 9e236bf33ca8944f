/*
 * Writes one trace line when a tracer is made and one when it is destroyed, both through Trace,
 * which checks the module's level each time, so either line can appear alone.
 */
#include "mediasession/common/cm_func_tracer.h"

#include "outside/util/cm_text_formator.h"
#include "outside/util/util_adapter_trace.h"

CCmT120FuncTracer::CCmT120FuncTracer(const char* aModule, const char* aFunction)
    : m_pszModule(aModule), m_pszFunction(aFunction) {
  Trace("Enter ");
}

CCmT120FuncTracer::~CCmT120FuncTracer() { Trace("Leave "); }

void CCmT120FuncTracer::Trace(const char* word) const {
  if (!is_module_trace_enabled(2, m_pszModule)) return;
  char buf[1024];
  CCmTextFormator f(buf, sizeof buf);
  f << word << (m_pszFunction != nullptr ? m_pszFunction : "");
  util_adapter_trace(2, 0, f, f.tell());
}
