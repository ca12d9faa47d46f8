#pragma once
// The program entry: the run mode from the command line, the main window's
// life, and exit status 0 in every mode.

#include <string>
#include <vector>

namespace vorlane::app {

// The program's arguments as the system split them, without its own name.
[[nodiscard]] std::vector<std::string> ProgramArguments();

// Runs the program; returns the process exit status (always 0).
int RunProgram(const std::vector<std::string>& arguments);

}  // namespace vorlane::app
