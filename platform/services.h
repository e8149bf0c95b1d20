#pragma once
// The platform services one engine instance runs on. The program's entry point
// picks a backend (headless or SDL), builds these and hands them to the engine;
// engine code never asks which backend it runs on.
//
// Every pointer is non-owning: the entry point owns the backend objects and keeps
// them alive for the whole run. Members that a backend does not offer are null.
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/window_host.h"

namespace platform {

struct Services {
  Clock* clock = nullptr;
  MessageBox* message_box = nullptr;
  // The game's window with its message queue; its input and IME state live in it.
  WindowHost* window = nullptr;
  InputState* input = nullptr;
  ImeState* ime = nullptr;
};

}  // namespace platform
