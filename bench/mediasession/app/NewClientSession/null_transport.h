// A transport for the send benchmarks that takes every message, keeps it
// from being optimised away and does nothing else; it reports the kind it
// was made with.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "mediasession/app/NewClientSession/ICmTransport.h"
#include "outside/util/cm_message_block.h"

namespace bench_testing {

class NullTransport final : public ICmTransport {
 public:
  explicit NullTransport(std::uint32_t kind = CM_TRANSPORT_KIND_TLS) : m_kind(kind) {}
  std::uint32_t AddReference() override { return 2; }
  std::uint32_t ReleaseReference() override { return 1; }
  CmResult OpenWithSink(ICmTransportSink*) override { return 0; }
  CmResult SendData(CCmMessageBlock& d, void*) override {
    benchmark::DoNotOptimize(d.m_pReadPtr);
    return 0;
  }
  CmResult GetOption(std::uint32_t id, void* arg) override {
    if (id == CM_OPT_TRANSPORT_TRAN_TYPE) *static_cast<std::uint32_t*>(arg) = m_kind;
    return 0;
  }
  CmResult SetOption(std::uint32_t, void*) override { return 0; }
  CmResult Disconnect(CmResult) override { return 0; }

 private:
  std::uint32_t m_kind;
};

}  // namespace bench_testing
