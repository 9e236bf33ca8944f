// A Flash page element for tests: answers from a table (function names,
// element expressions), keeps every call in order, and can run a step of
// the test from inside a call, as a page running the run loop would.
#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "embedded/inlayplayer/flash/pd_flash_view.h"

namespace inlay_testing {

struct FlashScript {
  std::map<std::string, FlashScriptValue> answers;
  std::map<std::string, std::string> evaluations;
  std::map<std::string, std::function<void()>> during;
  std::vector<std::string> calls;
  std::vector<std::string> pages;

  // "Name(1, 'text')" for calls, the expression itself for evaluations.
  static std::string Show(const std::string& name, const std::vector<FlashScriptValue>& args) {
    std::string s = name + "(";
    for (size_t i = 0; i < args.size(); ++i) {
      if (i > 0) s += ", ";
      const FlashScriptValue& a = args[i];
      if (a.IsNumber()) {
        char n[32];
        std::snprintf(n, sizeof n, "%g", a.number);
        s += n;
      } else if (a.IsString()) {
        s += "'" + a.text + "'";
      } else {
        s += "?";
      }
    }
    return s + ")";
  }
  void Install() {
    SetFlashElementFactoryForTesting([this](const std::string& page) -> std::unique_ptr<CPDFlashScriptElement> {
      pages.push_back(page);
      return std::make_unique<Element>(this);
    });
  }
  static void Uninstall() { SetFlashElementFactoryForTesting(nullptr); }
  size_t Count(const std::string& call) const {
    size_t n = 0;
    for (const std::string& c : calls) n += c == call ? 1 : 0;
    return n;
  }

  class Element : public CPDFlashScriptElement {
   public:
    explicit Element(FlashScript* script) : script_(script) {}
    FlashScriptValue CallFunction(const std::string& name, const std::vector<FlashScriptValue>& args) override {
      script_->calls.push_back(Show(name, args));
      if (auto it = script_->during.find(name); it != script_->during.end() && it->second) {
        auto step = std::move(it->second);
        it->second = nullptr;
        step();
      }
      auto it = script_->answers.find(name);
      return it != script_->answers.end() ? it->second : FlashScriptValue{};
    }
    std::string Evaluate(const std::string& expression) override {
      script_->calls.push_back(expression);
      auto it = script_->evaluations.find(expression);
      return it != script_->evaluations.end() ? it->second : std::string();
    }

   private:
    FlashScript* script_;
  };
};

}  // namespace inlay_testing
