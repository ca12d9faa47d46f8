#include "core/items/satellite_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlane::items {
namespace {

TEST(SatelliteDescription, FirstLineNamesTheTool) {
  struct Case {
    const char* text;
    const char* name;  // null: no tool
  };
  for (const Case& c : std::vector<Case>{{"[Timer]\r\nskin=skin.bmp\r\n", "Timer"},
                                         {"[Timer]", "Timer"},
                                         {"[A]\nrest", "A"},
                                         {"[]", nullptr},
                                         {"[]\r\n[Timer]", nullptr},
                                         {"Timer", nullptr},
                                         {"[Timer", nullptr},
                                         {"[Timer] ", nullptr},
                                         {" [Timer]", nullptr},
                                         {"", nullptr},
                                         {"\r\n[Timer]", nullptr},
                                         {"[..\\..\\evil]", nullptr},
                                         {"[a/b]", nullptr},
                                         {"[C:x]", nullptr}}) {
    const auto name = ToolNameFromDescription(c.text);
    if (c.name == nullptr) {
      EXPECT_FALSE(name.has_value()) << c.text;
    } else {
      ASSERT_TRUE(name.has_value()) << c.text;
      EXPECT_EQ(*name, c.name);
    }
  }
}

TEST(SatelliteDescription, ExecutableAndTag) {
  EXPECT_EQ(ToolExecutableName("Timer"), "VTimer.EXE");
  EXPECT_EQ(SatelliteTagFor("VTimer.EXE"), "QUORV.SATELLITE:VTIMER.EXE");
}

TEST(SatelliteDescription, PlanCopiesExecutableAndMatchingExtras) {
  const std::vector<SatelliteFile> satellites = {
      {"C:\\T\\Vrl_Rt\\skin.bmp", "QUORV.SATELLITE:VTIMER.EXE"},
      {"C:\\T\\Vrl_Rt\\other.bmp", "QUORV.SATELLITE:VCLOCK.EXE"},
      {"C:\\T\\Vrl_Rt\\lower.bmp", "quorv.satellite:vtimer.exe"},
      {"C:\\T\\Vrl_Rt\\mixed.bmp", "QUORV.SATELLITE:VTimer.EXE"},
      {"C:\\T\\Vrl_Rt\\sub\\deep.dat", "QUORV.SATELLITE:VTIMER.EXE"},
  };
  const auto copies = PlanToolFolder("C:\\T\\Vrl_Rt\\timer\\", "[Timer]\r\n", "C:\\T\\Vrl_Rt\\", satellites);
  EXPECT_EQ(copies, (std::vector<FileCopy>{
                        {"C:\\T\\Vrl_Rt\\VTimer.EXE", "C:\\T\\Vrl_Rt\\timer\\VTimer.EXE"},
                        {"C:\\T\\Vrl_Rt\\skin.bmp", "C:\\T\\Vrl_Rt\\timer\\skin.bmp"},
                        {"C:\\T\\Vrl_Rt\\sub\\deep.dat", "C:\\T\\Vrl_Rt\\timer\\deep.dat"},
                    }));
  EXPECT_TRUE(PlanToolFolder("C:\\T\\Vrl_Rt\\timer\\", "[]", "C:\\T\\Vrl_Rt\\", satellites).empty());
}

}  // namespace
}  // namespace vorlane::items
