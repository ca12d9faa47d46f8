#pragma once
// The monitors as the system lists them, for the target monitor choice.
// EnumDisplayMonitors and GetMonitorInfoA are looked up at run time; a
// system without them (or Windows 95 and NT 4) gives only the screen.

#include "core/startup/placement.h"

namespace vorlane::app {

[[nodiscard]] startup::MonitorSetup GatherMonitors();

}  // namespace vorlane::app
