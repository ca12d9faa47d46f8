// One run of action code (a frame's script, a handler, a function's body): its
// stack, registers, scope chain and the clips it acts on. The interpreter and
// the calls that start functions share it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "runtime/avm1/machine.h"

namespace vorlane::swf {

struct Avm1Machine::ExecFrame {
    std::span<const std::uint8_t> code;
    std::size_t pc = 0;
    std::vector<Value> stack;
    std::vector<Value> registers;
    std::shared_ptr<const std::vector<std::string>> constants;
    std::vector<Object*> scope;  // outermost (global) first; clips, activations and with-objects after
    std::uint64_t originalClip = 0, targetClip = 0;
    // tellTarget named no clip: the script goes on in its own clip, but its target's own properties read as undefined.
    bool targetMissing = false;
    Value self;
    Value returned;
    int depth = 0;
    std::size_t stringBytes = 0;
    bool inFunction = false;
    Object* superClass = nullptr;  // what super names in this function
    // The frame that called this one: a function's registers past its own count are its caller's.
    ExecFrame* caller = nullptr;
    Object* activation = nullptr;  // a function's locals, whatever with-blocks are open above them
};

}  // namespace vorlane::swf
