#include "commands/dde_client.h"

#include <dde.h>

#include <cstring>
#include <string>

namespace vorlane::commands {
namespace {

constexpr char kClientClass[] = "VorlaneDdeClient";

struct Conversation {
  bool initiating = false;
  HWND server = nullptr;
  HGLOBAL command = nullptr;
  bool acknowledged = false;
  bool accepted = false;
  bool serverTerminated = false;
};

Conversation* Of(HWND window) { return reinterpret_cast<Conversation*>(::GetWindowLongPtrA(window, GWLP_USERDATA)); }

// The answers to WM_DDE_INITIATE arrive as sent messages while the initiate
// is being sent; the first server keeps the conversation, later ones are let go.
LRESULT CALLBACK ClientProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Conversation* conversation = Of(window);
  if (message == WM_DDE_ACK && conversation && conversation->initiating) {
    ::GlobalDeleteAtom(LOWORD(lParam));
    ::GlobalDeleteAtom(HIWORD(lParam));
    const HWND server = reinterpret_cast<HWND>(wParam);
    if (!conversation->server)
      conversation->server = server;
    else
      ::PostMessageA(server, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(window), 0);
    return 0;
  }
  return ::DefWindowProcA(window, message, wParam, lParam);
}

bool RegisterClientClass() {
  static const bool registered = [] {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = ClientProc;
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kClientClass;
    return ::RegisterClassA(&windowClass) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

DWORD Remaining(DWORD deadline) {
  const LONG left = static_cast<LONG>(deadline - ::GetTickCount());
  return left > 0 ? static_cast<DWORD>(left) : 0;
}

// A posted DDE message for the conversation's window.
void Take(Conversation& conversation, const MSG& message) {
  if (reinterpret_cast<HWND>(message.wParam) != conversation.server) return;
  if (message.message == WM_DDE_ACK) {
    UINT_PTR status = 0, handle = 0;
    if (::UnpackDDElParam(WM_DDE_ACK, message.lParam, &status, &handle) &&
        reinterpret_cast<HGLOBAL>(handle) == conversation.command && conversation.command) {
      conversation.acknowledged = true;
      conversation.accepted = (status & 0x8000) != 0;
    }
    ::FreeDDElParam(WM_DDE_ACK, message.lParam);
  } else if (message.message == WM_DDE_TERMINATE) {
    conversation.serverTerminated = true;
  }
}

// Takes the conversation window's DDE messages until done() or the deadline.
template <class Done>
void WaitFor(HWND client, Conversation& conversation, DWORD deadline, Done done) {
  while (!done()) {
    MSG message;
    while (::PeekMessageA(&message, client, WM_DDE_FIRST, WM_DDE_LAST, PM_REMOVE)) {
      Take(conversation, message);
      if (done()) return;
    }
    const DWORD left = Remaining(deadline);
    if (left == 0) return;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, left, QS_POSTMESSAGE | QS_SENDMESSAGE);
  }
}

struct Initiate {
  HWND client;
  LPARAM names;
  DWORD deadline;
  Conversation* conversation;
};

BOOL CALLBACK InitiateWith(HWND window, LPARAM context) {
  auto& initiate = *reinterpret_cast<Initiate*>(context);
  if (initiate.conversation->server) return FALSE;
  const DWORD left = Remaining(initiate.deadline);
  if (left == 0) return FALSE;
  if (window == initiate.client) return TRUE;
  DWORD_PTR result = 0;
  ::SendMessageTimeoutA(window, WM_DDE_INITIATE, reinterpret_cast<WPARAM>(initiate.client), initiate.names,
                        SMTO_ABORTIFHUNG, left, &result);
  return initiate.conversation->server ? FALSE : TRUE;
}

class ClientWindow {
 public:
  explicit ClientWindow(Conversation& conversation) {
    if (!RegisterClientClass()) return;
    window_ = ::CreateWindowExA(0, kClientClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                ::GetModuleHandleA(nullptr), nullptr);
    if (window_) ::SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&conversation));
  }
  ~ClientWindow() {
    if (window_) ::DestroyWindow(window_);
  }
  ClientWindow(const ClientWindow&) = delete;
  ClientWindow& operator=(const ClientWindow&) = delete;
  [[nodiscard]] HWND Get() const noexcept { return window_; }

 private:
  HWND window_ = nullptr;
};

// The two atoms of WM_DDE_INITIATE, deleted once the initiate is done.
class NameAtoms {
 public:
  NameAtoms(const std::string& service, const std::string& topic)
      : service_(::GlobalAddAtomA(service.c_str())), topic_(::GlobalAddAtomA(topic.c_str())) {}
  ~NameAtoms() {
    if (service_) ::GlobalDeleteAtom(service_);
    if (topic_) ::GlobalDeleteAtom(topic_);
  }
  NameAtoms(const NameAtoms&) = delete;
  NameAtoms& operator=(const NameAtoms&) = delete;
  [[nodiscard]] bool Valid() const noexcept { return service_ && topic_; }
  [[nodiscard]] LPARAM Names() const noexcept { return MAKELPARAM(service_, topic_); }

 private:
  ATOM service_;
  ATOM topic_;
};

}  // namespace

bool SendDdeExecute(const DdeNames& names, std::string_view command, DWORD timeoutMs) noexcept {
  try {
    if (names.service.empty() || names.topic.empty()) return false;
    const DWORD deadline = ::GetTickCount() + timeoutMs;
    Conversation conversation;
    ClientWindow client(conversation);
    if (!client.Get()) return false;
    {
      NameAtoms atoms(names.service, names.topic);
      if (!atoms.Valid()) return false;
      Initiate initiate{client.Get(), atoms.Names(), deadline, &conversation};
      conversation.initiating = true;
      ::EnumWindows(InitiateWith, reinterpret_cast<LPARAM>(&initiate));
      conversation.initiating = false;
    }
    if (!conversation.server) return false;

    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, command.size() + 1);
    if (memory) {
      if (auto* bytes = static_cast<char*>(::GlobalLock(memory))) {
        std::memcpy(bytes, command.data(), command.size());
        bytes[command.size()] = '\0';
        ::GlobalUnlock(memory);
        conversation.command = memory;
      }
    }
    if (conversation.command &&
        ::PostMessageA(conversation.server, WM_DDE_EXECUTE, reinterpret_cast<WPARAM>(client.Get()),
                       reinterpret_cast<LPARAM>(memory))) {
      WaitFor(client.Get(), conversation, deadline,
              [&conversation] { return conversation.acknowledged || conversation.serverTerminated; });
      // A server that neither acknowledged nor left may still read the
      // command, so it is left to it.
      if (conversation.acknowledged || conversation.serverTerminated) ::GlobalFree(memory);
    } else if (memory) {
      ::GlobalFree(memory);
    }

    const bool serverEnded = conversation.serverTerminated;
    ::PostMessageA(conversation.server, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(client.Get()), 0);
    if (!serverEnded)
      WaitFor(client.Get(), conversation, deadline, [&conversation] { return conversation.serverTerminated; });
    return conversation.acknowledged && conversation.accepted;
  } catch (...) {
    return false;
  }
}

}  // namespace vorlane::commands
