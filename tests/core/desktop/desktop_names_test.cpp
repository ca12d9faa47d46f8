#include "core/desktop/desktop_names.h"

#include <gtest/gtest.h>

namespace vorlane::desktop {
namespace {

TEST(DesktopNames, ShortcutBaseNameStopsAtTheFirstExeWhateverItsCase) {
  struct Case {
    const char* path;
    const char* base;
  } cases[] = {
      {"C:\\Apps\\Demo.EXE", "Demo"},
      {"C:\\Apps\\Demo.exe", "Demo"},
      {"Demo.Exe", "Demo"},
      {"C:\\x.exe.dir\\My.Exe.Backup.exe", "My"},  // the folder never counts
      {"C:\\Apps\\demo.scr", ""},
      {"C:\\Apps\\", ""},
      {"D:Game.eXe", "Game"},
      {"C:/Apps/Slash.exe", "Slash"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortcutBaseName(c.path), c.base) << c.path;
}

TEST(DesktopNames, ShortcutPathJoinsDesktopAndBaseName) {
  EXPECT_EQ(ShortcutPath("C:\\users\\root\\Desktop", "C:\\Apps\\Demo.EXE"), "C:\\users\\root\\Desktop\\Demo.lnk");
  EXPECT_EQ(ShortcutPath("C:\\", "C:\\Apps\\Demo.EXE"), "C:\\Demo.lnk");
  // No base name, or no desktop: no shortcut at all rather than a nameless ".lnk".
  EXPECT_EQ(ShortcutPath("C:\\users\\root\\Desktop", "C:\\Apps\\demo.scr"), "");
  EXPECT_EQ(ShortcutPath("", "C:\\Apps\\Demo.exe"), "");
}

TEST(DesktopNames, RunValueIsLowerCasedAndQuoted) {
  struct Case {
    const char* path;
    const char* name;
    const char* data;
  } cases[] = {
      {"C:\\Apps\\Demo.Exe", "demo", "\"c:\\apps\\demo.exe\""},
      {"C:\\Program Files\\My Game\\Play.Now.EXE", "play.now", "\"c:\\program files\\my game\\play.now.exe\""},
      {"C:\\Apps\\NoExtension", "noextension", "\"c:\\apps\\noextension\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunValueName(c.path), c.name) << c.path;
    EXPECT_EQ(RunValueData(c.path), c.data) << c.path;
  }
}

}  // namespace
}  // namespace vorlane::desktop
