// A message target that hands each published status over as a send, as the Windows
// window does: the worker waits for each one, so a test can act at a known point of a
// run from its status handler.
#pragma once

#include "platform/tw_messages.h"

class TTWSendingTarget final : public TTWMessageTarget {
 public:
  explicit TTWSendingTarget(TTWMessageReceiver& Receiver) : FReceiver(Receiver) {}
  TTWLResult SendMessage(uint32_t Msg, TTWWParam WParam, TTWLParam LParam) override {
    return FReceiver.SendMessage(Msg, WParam, LParam);
  }
  void PostMessage(uint32_t Msg, TTWWParam WParam, TTWLParam LParam) override {
    FReceiver.PostMessage(Msg, WParam, LParam);
  }

 private:
  TTWMessageReceiver& FReceiver;
};
