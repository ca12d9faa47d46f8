#include "messages/engine_messages.h"

namespace vorlane::messages {

UINT engineQueryMessage() noexcept {
  static const UINT message = ::RegisterWindowMessageA(kEngineQueryMessageName);
  return message;
}

}  // namespace vorlane::messages
