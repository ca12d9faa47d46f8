#include "extensions/fault_guard.h"

#include <intrin.h>

#include <vector>

#include "core/extensions/plugin_list.h"

// CallLibrary's body: pushes the arguments, calls, and restores the stack
// pointer from a register the callee must preserve.
extern "C" std::uintptr_t vorlane_call_library(const void* function, const std::uintptr_t* arguments,
                                               std::uint32_t count);
asm(R"(
  .text
  .globl _vorlane_call_library
  .def _vorlane_call_library; .scl 2; .type 32; .endef
_vorlane_call_library:
  pushl %ebp
  movl %esp, %ebp
  pushl %esi
  pushl %edi
  pushl %ebx
  movl %esp, %esi
  movl 12(%ebp), %edi
  movl 16(%ebp), %ecx
1:
  testl %ecx, %ecx
  jz 2f
  decl %ecx
  pushl (%edi,%ecx,4)
  jmp 1b
2:
  call *8(%ebp)
  movl %esi, %esp
  popl %ebx
  popl %edi
  popl %esi
  popl %ebp
  ret
)");

namespace vorlane::extensions {
namespace {

// The layout the system's handler chain expects (next, handler), followed by
// what this frame needs to resume after the call.
struct GuardFrame {
  GuardFrame* next;
  void* handler;
  void* resume[5];  // __builtin_setjmp buffer
  Fault fault;
};

std::uint32_t ReadChainHead() { return static_cast<std::uint32_t>(__readfsdword(0)); }
void WriteChainHead(const void* frame) { __writefsdword(0, static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(frame))); }

extern "C" EXCEPTION_DISPOSITION __cdecl GuardHandler(EXCEPTION_RECORD* record, void* establisher, CONTEXT*, void*) {
  if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) return ExceptionContinueSearch;
  auto* frame = static_cast<GuardFrame*>(establisher);
  frame->fault.raised = true;
  frame->fault.code = record->ExceptionCode;
  frame->fault.address = reinterpret_cast<std::uintptr_t>(record->ExceptionAddress);
  if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2) {
    frame->fault.accessWrite = record->ExceptionInformation[0] != 0;
    frame->fault.accessAddress = record->ExceptionInformation[1];
  }
  // Runs the unwind handlers of every frame inside ours and leaves ours at
  // the head of the chain; then ours goes too and the call is abandoned.
  ::RtlUnwind(frame, nullptr, record, nullptr);
  WriteChainHead(frame->next);
  __builtin_longjmp(frame->resume, 1);
}

}  // namespace

__attribute__((noinline)) Fault RunGuarded(void (*body)(void*), void* context) noexcept {
  GuardFrame frame{};
  frame.next = reinterpret_cast<GuardFrame*>(static_cast<std::uintptr_t>(ReadChainHead()));
  frame.handler = reinterpret_cast<void*>(&GuardHandler);
  if (__builtin_setjmp(frame.resume) == 0) {
    WriteChainHead(&frame);
    body(context);
    WriteChainHead(frame.next);
    return Fault{};
  }
  // Resumed by the handler, which has already taken the frame off the chain.
  asm volatile("" ::: "memory");
  return frame.fault;
}

std::uintptr_t CallLibrary(const void* function, std::initializer_list<std::uintptr_t> arguments) noexcept {
  return vorlane_call_library(function, arguments.begin(), static_cast<std::uint32_t>(arguments.size()));
}

std::string FaultMessage(const Fault& fault) {
  FaultReport report;
  report.code = fault.code;
  report.address = fault.address;
  report.accessWrite = fault.accessWrite;
  report.accessAddress = fault.accessAddress;
  HMODULE module = nullptr;
  if (::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(fault.address), &module)) {
    char path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameA(module, path, MAX_PATH);
    std::string full(path, length);
    const std::size_t separator = full.find_last_of("\\/");
    report.module = separator == std::string::npos ? full : full.substr(separator + 1);
  }
  return FaultText(report);
}

bool CopyLibraryText(const char* text, std::string& out) {
  out.clear();
  if (!text) return false;
  // Filled inside the guard without allocating, so a fault leaves nothing half-made.
  std::vector<char> buffer(kMaxPluginText);
  std::size_t length = 0;
  bool terminated = false;
  auto copy = [&] {
    for (std::size_t i = 0; i < kMaxPluginText; ++i) {
      const char c = static_cast<const volatile char*>(text)[i];
      if (c == '\0') {
        terminated = true;
        return;
      }
      buffer[i] = c;
      length = i + 1;
    }
  };
  if (Guarded(copy).raised || !terminated) return false;
  out.assign(buffer.data(), length);
  return true;
}

}  // namespace vorlane::extensions
