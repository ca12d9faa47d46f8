#pragma once
// The built-in player: our own player control, packed into the program and
// extracted into the working folder, loaded by its full path and asked for
// the control's class factory directly, so nothing is registered anywhere.

#include <windows.h>
#include <ocidl.h>

#include <string>

#include "win_shared/handles.h"

namespace vorlane::player {

class BuiltInPlayer {
 public:
  BuiltInPlayer() = default;
  ~BuiltInPlayer();
  BuiltInPlayer(const BuiltInPlayer&) = delete;
  BuiltInPlayer& operator=(const BuiltInPlayer&) = delete;

  // Loads the library at path, which must lie directly in folder (both full
  // paths), and takes its class factory for the control's class. False when
  // the file is not a loadable library, has no class factory or the factory
  // refuses; nothing stays loaded then.
  [[nodiscard]] bool Load(const std::string& path, const std::string& folder) noexcept;
  [[nodiscard]] IClassFactory* Factory() const noexcept { return factory_.Get(); }
  [[nodiscard]] bool Loaded() const noexcept { return module_ != nullptr; }
  [[nodiscard]] const std::string& Path() const noexcept { return path_; }

  // Drops the factory and unloads the library when it says no object of it
  // is alive; then deletes its file (retried, as every extracted file).
  // Every control made by it must have been released before.
  void UnloadAndRemove() noexcept;

 private:
  HMODULE module_ = nullptr;
  framework::ComPtr<IClassFactory> factory_;
  std::string path_;
};

}  // namespace vorlane::player
