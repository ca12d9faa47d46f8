#pragma once
// "exec" without a command prefix: the movie starts a program. The text names
// one program and its arguments, read as the system reads a command line (see
// core/commands/launch_line.h); each name is looked up the way the system
// looks up a program name, and the program is started with the normal show
// state, and not waited for. No command interpreter is involved, except for
// batch files, which are refused when their arguments hold the interpreter's
// syntax.

#include <string>
#include <string_view>

#include "win_shared/handles.h"

namespace vorlane::commands {

// The program's full path, or empty when it cannot be found.
[[nodiscard]] std::string ResolveProgram(std::string_view program);

// Starts the program; answers the process handle (empty when nothing was
// started). Callers that do not wait simply drop it.
[[nodiscard]] framework::Handle LaunchProgram(std::string_view text);

}  // namespace vorlane::commands
