#include <cstdlib>

// The runtime's own handler for an exception nobody caught prints the
// exception's demangled type to standard error, which a windowed program does
// not have; the demangler it brings is a sizeable part of a shipped image.
// This definition is linked ahead of the runtime's, so the end is the same
// abnormal termination without the demangler. It is linked as an object into
// the engine and the stand-in control, never from an archive, where it would
// be looked at too late to replace the runtime's.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
