// Base of the voice mixer and the audio channels: keeps the engine's
// information collector (not owned).
#pragma once

class IInfoCollector;

class CSetIC {
 public:
  virtual ~CSetIC() = default;

  IInfoCollector* SetIC(IInfoCollector* ic) {
    m_pIC = ic;
    return m_pIC;
  }
  // Clears the collector only when it is the one stored.
  void RemoveIC(IInfoCollector* ic) {
    if (ic == m_pIC) m_pIC = nullptr;
  }

 protected:
  IInfoCollector* m_pIC = nullptr;
};
