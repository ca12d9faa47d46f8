// Hands the events of an input file to the player, one at a time, the way a
// window would: the pointer and its left button, key strokes, typed
// characters, the text-editing commands against a clipboard of its own.
#pragma once

#include <cstdio>
#include <set>
#include <string>

#include "runtime/player.h"
#include "swfplay/input_events.h"

namespace vorlane::swfplay {

class InputReplay {
public:
    // notes: where a line goes for each kind of input the player cannot take (once a kind); not owned.
    InputReplay(swf::Player& player, const std::string& fileName, std::FILE* notes)
        : player_(player), fileName_(fileName), notes_(notes) {}

    // Everything but Wait, which the caller turns into a frame.
    void Deliver(const InputEvent& event);

private:
    void PassOver(const InputEvent& event, const std::string& what);

    swf::Player& player_;  // not owned
    std::string fileName_;
    std::FILE* notes_;
    std::string clipboard_;
    std::set<std::string> noted_;
};

}  // namespace vorlane::swfplay
