#pragma once
// Calls into libraries written by others, with a structured-exception frame
// of the engine's own around them. GCC has no __try on 32-bit Windows, so
// the frame is registered by hand on the thread's handler chain: a fault
// raised inside the call and not handled by the library itself reaches the
// frame's handler, which unwinds the frames inside (so the library's own
// clean-up runs), takes the frame off the chain and resumes right after the
// call. Faults the library handles itself never reach us, because frame
// handlers are searched from the innermost out.
//
// What runs inside a guard must own nothing that needs destroying: after a
// fault nothing of it runs any more.

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <string>

namespace vorlane::extensions {

struct Fault {
  bool raised = false;
  DWORD code = 0;
  std::uintptr_t address = 0;        // where it was raised
  bool accessWrite = false;          // access violations: written, not read
  std::uintptr_t accessAddress = 0;  // access violations: the address touched
};

// Runs body(context); answers what was raised, if anything.
[[nodiscard]] Fault RunGuarded(void (*body)(void*), void* context) noexcept;

template <typename Body>
[[nodiscard]] Fault Guarded(Body& body) noexcept {
  return RunGuarded([](void* context) { (*static_cast<Body*>(context))(); }, &body);
}

// Calls a library routine with 32-bit arguments pushed right to left and
// answers its 32-bit result. The stack pointer is put back afterwards
// whichever convention the routine really uses (callee or caller removing
// the arguments, or another number of them: "BeforeShow" means no
// arguments in a plug-in and three in a before-show library), so a
// mismatch cannot unbalance the engine's stack.
std::uintptr_t CallLibrary(const void* function, std::initializer_list<std::uintptr_t> arguments) noexcept;

template <typename Pointer>
[[nodiscard]] std::uintptr_t Word(Pointer* pointer) noexcept {
  return reinterpret_cast<std::uintptr_t>(pointer);
}

// The fault as the application's exception report shows it, naming the
// module that holds the faulting address.
[[nodiscard]] std::string FaultMessage(const Fault& fault);

// Copies a library's zero-terminated text, reading no more than the
// plug-in text limit; false for a null, unreadable or unterminated text
// (out is then empty).
[[nodiscard]] bool CopyLibraryText(const char* text, std::string& out);

}  // namespace vorlane::extensions
