// The pointer and the keyboard: buttons found under the pointer and their
// states, button actions, key presses to buttons, fields and listeners.
#include "runtime/display/stage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vorlane::swf {

// ---- Input ----

bool Stage::FindButtonAt(const Instance& inst, const Matrix& toDevice, Point p, std::uint64_t& found,
                          int nesting) const {
    // The nesting limit bounds the recursion. found is written just before returning true, so a
    // caller that starts it at 0 still has 0 after a miss.
    if (!inst.visible || nesting > limits.maxNesting) return false;
    // Comes before the record lookups below, because a button's record ids have to be resolved in
    // the dictionary of the movie the instance came from.
    DictScope dictionary(dict_, inst.def);
    Matrix m = toDevice * inst.matrix;
    if (inst.IsButton()) {
        for (const auto& rec : inst.character->button.records) {
            // Records with bit 8 in states make up the area that takes the pointer. The others are
            // passed over, even where the pointer is right on them.
            if (!(rec.states & 8)) continue;
            const Character* inner = Dict().Find(rec.character);
            if (!inner) continue;
            // The test is against the bounding box of the record's character, not its outline, so
            // an empty corner of a round shape still counts.
            if ((m * rec.matrix).Apply(CharacterBounds(*inner, nesting + 1)).Contains(p)) {
                found = inst.serial;
                return true;
            }
        }
        return false;
    }
    // The map is ordered by depth, so going backwards asks the topmost child first. Children come
    // before the clip's own test below, so a button inside a clip with handlers wins over that
    // clip.
    for (auto it = inst.children.rbegin(); it != inst.children.rend(); ++it)
        if (FindButtonAt(*it->second, m, p, found, nesting + 1)) return true;
    // A clip with button handlers (or button clip events) acts as a button over its bounds.
    if (inst.parent && inst.timeline) {
        constexpr std::uint32_t kButtonEvents = ClipAction::kPress | ClipAction::kRelease | ClipAction::kReleaseOutside |
                                                ClipAction::kRollOver | ClipAction::kRollOut | ClipAction::kDragOver |
                                                ClipAction::kDragOut;
        const bool buttonEvents = std::any_of(inst.clipActions.begin(), inst.clipActions.end(),
                                              [](const ClipAction& a) { return a.events & kButtonEvents; });
        // One handler is enough to make the clip a button. The box is the same whichever one is
        // found, so the loop ends after the first test; with button clip events the first pass
        // settles it without asking the machine.
        for (const char* handler : {"onPress", "onRelease", "onRollOver", "onRollOut", "onReleaseOutside", "onDragOver", "onDragOut"}) {
            if (!buttonEvents && !machine->HasClipHandler(inst, handler)) continue;
            Bounds local;
            if (inst.drawing) local.Add(inst.drawing->shape.bounds);
            // The box is the union of the drawing and the children, so gaps count: with children
            // at x 0 to 10 and 90 to 100 in one row, a pointer at x 50 between them hits.
            for (const auto& [depth, child] : inst.children) local.Add(InstanceBounds(*child, nesting + 1));
            if (m.Apply(local).Contains(p)) {
                found = inst.serial;
                return true;
            }
            break;
        }
    }
    return false;
}

// Levels are searched from the highest number down and the root last, and the first hit ends the
// search. Returns 0 when nothing is hit. Until a viewport is set, the movie's own pixel size
// stands in for it.
std::uint64_t Stage::ButtonAt(double x, double y) const {
    if (!root) return 0;
    Viewport vp = lastViewport;
    if (!viewportSet) vp = {0, 0, WidthPixels(), HeightPixels()};
    std::uint64_t found = 0;
    for (auto it = levels.rbegin(); it != levels.rend(); ++it)
        if (FindButtonAt(*it->second, ViewMatrix(vp), {x, y}, found, 0)) return found;
    FindButtonAt(*root, ViewMatrix(vp), {x, y}, found, 0);
    return found;
}

// Turns a set of state changes into script work. press and release are short for one transition
// bit each and are added to the mask. Clip events and button actions are queued, so the caller has
// to call RunQueue afterwards, even with kNow, where just the handlers run at once.
void Stage::RunButtonActions(Instance& button, bool press, bool release, int keyCode, std::uint16_t transitions,
                             HandlerOrder order) {
    // Kept apart from the reference, because a handler called at once can remove the button; from
    // then on the serial is the way to tell whether it still exists.
    const std::uint64_t serial = button.serial;
    if (press) transitions |= kOverUpToOverDown;
    if (release) transitions |= kOverDownToOverUp;
    // Handlers a script set (on the clip or button, or its class), then a button's own actions.
    static constexpr struct {
        // onDragOver and onDragOut each stand twice: once for a press that leaves its button and
        // comes back, once for a held press that passes between menu buttons, which goes straight
        // from or to idle.
        std::uint16_t condition;
        const char* handler;
    } kHandlers[] = {{kOverUpToOverDown, "onPress"},      {kOverDownToOverUp, "onRelease"},
                     {kOutDownToIdle, "onReleaseOutside"}, {kIdleToOverUp, "onRollOver"},
                     {kOverUpToIdle, "onRollOut"},         {kOverDownToOutDown, "onDragOut"},
                     {kOutDownToOverDown, "onDragOver"},   {kIdleToOverDown, "onDragOver"},
                     {kOverDownToIdle, "onDragOut"}};
    // Queued with its actions (before them, or after them when pressed from the keyboard), or called now.
    auto handlers = [&] {
        for (const auto& h : kHandlers)
            if (transitions & h.condition) {
                Script s{serial, {}};
                s.handler = h.handler;
                QueueScript(s);
            }
    };
    if (order == HandlerOrder::kNow) {
        // Looked up before each call, since the handler before it may have removed the object. The
        // check after the loop does the same for the code below, which reads the button again.
        for (const auto& h : kHandlers)
            if ((transitions & h.condition) && Lookup(serial)) machine->CallClipHandler(button, h.handler);
        if (!Lookup(serial)) return;
    } else if (order == HandlerOrder::kBeforeActions) {
        handlers();
    }
    if (!button.IsButton()) {
        // A clip's onClipEvent(press) and the others of the kind, as a button's.
        static constexpr struct {
            std::uint16_t condition;
            std::uint32_t event;
        } kEvents[] = {{kOverUpToOverDown, ClipAction::kPress},      {kOverDownToOverUp, ClipAction::kRelease},
                       {kOutDownToIdle, ClipAction::kReleaseOutside}, {kIdleToOverUp, ClipAction::kRollOver},
                       {kOverUpToIdle, ClipAction::kRollOut},         {kOverDownToOutDown, ClipAction::kDragOut},
                       {kOutDownToOverDown, ClipAction::kDragOver},   {kIdleToOverDown, ClipAction::kDragOver},
                       {kOverDownToIdle, ClipAction::kDragOut}};
        for (const auto& e : kEvents)
            if (transitions & e.condition) QueueClipEvent(button, e.event, nullptr);
    } else {
        for (const auto& cond : button.character->button.conditions) {
            // A key code of 0 means no key is involved. Without that test, a plain mouse
            // transition would match every condition whose keyCode is 0.
            bool match = (keyCode != 0 && cond.keyCode == keyCode) || (cond.conditions & transitions);
            if (!match || !button.parent) continue;
            // The actions run on the clip that holds the button, not on the button itself, which
            // is why a button without a parent queues none.
            QueueScript(Script{button.parent->serial, cond.actions});
        }
    }
    if (order == HandlerOrder::kAfterActions) handlers();
}

// Maps the last recorded pointer position into the space of the parent, or of the stage view when
// parent is null. Gives nothing when the matrix has no inverse, as for a clip scaled to zero
// width. Callers must store a new position in lastMouseX and lastMouseY first.
std::optional<Point> Stage::PointerIn(const Instance* parent) const {
    Matrix toDevice = parent ? DeviceMatrixOf(*parent) : ViewMatrix(viewportSet ? lastViewport : Viewport{0, 0, WidthPixels(), HeightPixels()});
    Matrix inverse;
    if (!toDevice.Invert(inverse)) return std::nullopt;
    return inverse.Apply(Point{lastMouseX, lastMouseY});
}

void Stage::StartDrag(Instance& clip, bool lockCenter, std::optional<Bounds> within) {
    // Any earlier drag is dropped here, without the drop target StopDrag would have worked out for
    // it. A clip with no parent then leaves no drag at all.
    drag = {};
    if (!clip.parent) return;
    drag.clip = clip.serial;
    drag.within = within;
    // Keeps the distance between the clip's origin and the pointer. With the clip at 200 and the
    // pointer at 150 the offset is 50, so a pointer at 180 puts the clip at 230.
    if (!lockCenter)
        if (std::optional<Point> at = PointerIn(clip.parent)) drag.offset = Point{clip.matrix.tx - at->x, clip.matrix.ty - at->y};
    // Placed at once, so a centred or bounded clip takes its position before the pointer next
    // moves.
    FollowPointer();
}

// Finds what lies under the pointer before the drag is cleared, since the search needs the dragged
// clip in order to skip it. Levels are tried from the top, then the root. A hit on a top clip,
// which has no parent, leaves dropTarget empty.
void Stage::StopDrag() {
    if (Instance* clip = Lookup(drag.clip)) {
        Viewport vp = viewportSet ? lastViewport : Viewport{0, 0, WidthPixels(), HeightPixels()};
        Instance* over = nullptr;
        for (auto it = levels.rbegin(); it != levels.rend() && !over; ++it)
            over = DropTargetAt(*it->second, ViewMatrix(vp), {lastMouseX, lastMouseY}, *clip, 0);
        if (!over) over = DropTargetAt(*root, ViewMatrix(vp), {lastMouseX, lastMouseY}, *clip, 0);
        clip->dropTarget = over && over->parent ? TargetPath(*over, true) : std::string();
    }
    drag = {};
}

// Works in the space of the clip's parent, where matrix.tx and matrix.ty are measured. Nothing
// moves when the clip is gone or the pointer cannot be mapped.
void Stage::FollowPointer() {
    Instance* clip = Lookup(drag.clip);
    if (!clip || !clip->parent) return;
    std::optional<Point> at = PointerIn(clip->parent);
    if (!at) return;
    double x = at->x + drag.offset.x, y = at->y + drag.offset.y;
    if (drag.within) {
        // The limits may come with their sides swapped, and std::clamp is undefined when the low
        // end is above the high one. An xMin of 100 and an xMax of 20 are taken as 20 to 100.
        x = std::clamp(x, std::min(drag.within->xMin, drag.within->xMax), std::max(drag.within->xMin, drag.within->xMax));
        y = std::clamp(y, std::min(drag.within->yMin, drag.within->yMax), std::max(drag.within->yMin, drag.within->yMax));
    }
    clip->matrix.tx = x;
    clip->matrix.ty = y;
}

// Returns the topmost clip under the point. The dragged clip is left out with all it holds, as it
// would otherwise hide whatever lies beneath the pointer.
Instance* Stage::DropTargetAt(Instance& inst, const Matrix& toDevice, Point p, const Instance& dragged, int nesting) {
    if (&inst == &dragged || !inst.visible || nesting > limits.maxNesting) return nullptr;
    DictScope dictionary(dict_, inst.def);
    Matrix m = inst.parent ? toDevice * inst.matrix : toDevice;
    for (auto it = inst.children.rbegin(); it != inst.children.rend(); ++it) {
        Instance& child = *it->second;
        if (&child == &dragged || !child.visible) continue;
        if (child.timeline) {
            // A child clip answers for itself; if it is missed, the search goes on with the
            // children below it.
            if (Instance* found = DropTargetAt(child, m, p, dragged, nesting + 1)) return found;
            continue;
        }
        // What has no object of its own stands for its clip.
        if (child.character && (m * child.matrix).Apply(CharacterBounds(*child.character, nesting + 1)).Contains(p)) return &inst;
    }
    // Tested last because the drawing lies under the children.
    if (inst.drawing && m.Apply(inst.drawing->shape.bounds).Contains(p)) return &inst;
    return nullptr;
}

// Moves the focus and tells scripts about it. A serial that no longer names anything counts as 0,
// which clears the focus. The result says whether the object asked for still exists once the
// scripts have run.
bool Stage::SetFocus(std::uint64_t serial, bool byKeyboard) {
    Instance* now = Lookup(serial);
    if (!now) serial = 0;
    // Set before the early return, so focusing the same object again brings back a highlight the
    // pointer had turned off.
    focusHighlighted = now && !now->field;
    if (serial == focus) return now != nullptr;
    Instance* old = Lookup(focus);
    const std::uint64_t oldSerial = focus;
    const bool oldByKeyboard = focusByKeyboard;
    // The new state is in place before any script runs, so handlers that ask for the focus see the
    // new one.
    focus = serial;
    focusByKeyboard = byKeyboard;
    focusedField = now && now->field ? serial : 0;
    StartRun();
    // Only a focus the keyboard moved shows on a button as the pointer would.
    auto buttonLike = [&](Instance* inst) { return inst && !inst->field; };
    if (oldByKeyboard && buttonLike(old)) RunButtonActions(*old, false, false, 0, kOverUpToIdle, HandlerOrder::kNow);
    // Looked up afresh, because the roll-out handler just called may have removed the object that
    // gains the focus. The next call looks both up again for the same reason.
    if (Instance* n = Lookup(serial); byKeyboard && buttonLike(n))
        RunButtonActions(*n, false, false, 0, kIdleToOverUp, HandlerOrder::kNow);
    machine->FocusChanged(Lookup(oldSerial), Lookup(serial));
    RunQueue();
    return Lookup(serial) != nullptr;
}

namespace {

// A clip's own setting of a tab property as text ("" when it has none).
std::string Setting(ScriptMachine& machine, Instance& inst, const char* name) {
    std::string text;
    return machine.ReadVariable(inst, name, text) ? text : std::string();
}

}  // namespace

// Decides whether Tab may stop here. tabEnabled "false" rules out everything; a field must then be
// editable and selectable, and a button passes. A clip below a parent needs tabEnabled "true" or
// one of the handlers listed.
bool Stage::Focusable(Instance& inst) {
    const std::string enabled = Setting(*machine, inst, "tabEnabled");
    if (enabled == "false") return false;
    if (inst.field) return !inst.field->def.readOnly && !inst.field->def.noSelect;
    if (inst.IsButton()) return true;
    if (!inst.timeline || !inst.parent) return false;
    if (enabled == "true") return true;
    for (const char* handler : {"onPress", "onRelease", "onRollOver", "onRollOut", "onReleaseOutside"})
        if (machine->HasClipHandler(inst, handler)) return true;
    return false;
}

void Stage::CollectTabStops(Instance& inst, std::vector<std::uint64_t>& out, int nesting) {
    if (!inst.visible || nesting > limits.maxNesting || out.size() >= limits.maxInstances) return;
    if (inst.parent && Focusable(inst)) out.push_back(inst.serial);
    // Comes after the clip itself was added: tabChildren "false" cuts off what is inside it, not
    // the clip.
    if (inst.timeline && Setting(*machine, inst, "tabChildren") == "false") return;
    for (auto& [depth, child] : inst.children) CollectTabStops(*child, out, nesting + 1);
}

// Builds the order Tab follows. If even one stop has a usable tabIndex, the order is made of the
// indexed stops alone and the rest are left out; otherwise position on the stage decides.
std::vector<std::uint64_t> Stage::TabOrder() {
    std::vector<std::uint64_t> stops;
    if (!root) return stops;
    CollectTabStops(*root, stops, 0);
    for (auto& [n, level] : levels) CollectTabStops(*level, stops, 0);
    std::vector<std::pair<double, std::uint64_t>> indexed;
    for (std::uint64_t serial : stops) {
        Instance* inst = Lookup(serial);
        const std::string index = inst ? Setting(*machine, *inst, "tabIndex") : std::string();
        char* end = nullptr;
        // strtod leaves end at the first character it cannot read, so "3px" is refused by the test
        // below, while "2.7" is cut to 2.
        const double n = index.empty() ? -1 : std::trunc(std::strtod(index.c_str(), &end));
        // An index is a whole number; -1 is the one that means none, other negative ones come first.
        if (!index.empty() && end && *end == 0 && std::isfinite(n) && n != -1) indexed.emplace_back(n, serial);
    }
    if (!indexed.empty()) {
        // Stable, so stops that share an index keep the order in which the display list was
        // walked.
        std::stable_sort(indexed.begin(), indexed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        stops.clear();
        for (const auto& [n, serial] : indexed) stops.push_back(serial);
        return stops;
    }
    // By where they are: top to bottom, then left to right.
    std::vector<std::pair<Point, std::uint64_t>> placed;
    for (std::uint64_t serial : stops) {
        Instance* inst = Lookup(serial);
        // The parent's matrix is the right one here, since InstanceBounds is already in the
        // parent's space.
        Matrix toDevice = inst->parent ? DeviceMatrixOf(*inst->parent) : Matrix{};
        Bounds b = toDevice.Apply(InstanceBounds(*inst));
        placed.push_back({b.Empty() ? Point{0, 0} : Point{b.xMin, b.yMin}, serial});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
        // The tops are compared exactly: a stop at y 10, x 50 comes before one at y 10.5, x 0,
        // though they look like one row.
        return a.first.y != b.first.y ? a.first.y < b.first.y : a.first.x < b.first.x;
    });
    stops.clear();
    for (const auto& [at, serial] : placed) stops.push_back(serial);
    return stops;
}

bool Stage::FocusNext() {
    std::vector<std::uint64_t> order = TabOrder();
    if (order.empty()) return false;
    auto at = std::find(order.begin(), order.end(), focus);
    // After the last stop the order wraps to the first, which is also where it starts when the
    // current focus is not among the stops.
    std::uint64_t next = at == order.end() || at + 1 == order.end() ? order.front() : *(at + 1);
    SetFocus(next, true);
    if (Instance* inst = Lookup(next); inst && inst->field) {
        // Selects the whole text, with the anchor at the start and the caret after the last
        // character. The field was looked up again because scripts ran in SetFocus.
        inst->field->anchor = 0;
        inst->field->caret = TextCodes(FieldPlain(*inst->field, inst->parent)).size();
        KeepCaretInView(*inst);
    }
    return true;
}

void Stage::WindowFocus(bool gained) {
    // The window's keyboard goes: so does the focus inside it (its owner hears it go); it does not come back
    // with the window.
    if (root && !gained) SetFocus(0);
}

// The definition's flag is enough by itself, so a script variable can turn menu tracking on but
// cannot turn it off for such a button.
bool Stage::TracksAsMenu(Instance& button) {
    if (button.IsButton() && button.character->button.trackAsMenu) return true;
    std::string text;
    return !button.field && machine->ReadVariable(button, "trackAsMenu", text) && text == "true";
}

// When a hover or press serial has become 0 but its slot was filled in, the same character at the
// same depth of the same parent takes its place. The state then carries on with the new instance,
// without a second roll over or press. Each slot is emptied after one try.
void Stage::FindButtonsAgain() {
    auto again = [&](std::uint64_t& serial, ButtonSlot& slot) {
        if (serial == 0 && slot.character) {
            if (Instance* parent = Lookup(slot.parent)) {
                auto it = parent->children.find(slot.depth);
                if (it != parent->children.end() && it->second->character == slot.character) serial = it->second->serial;
            }
        }
        slot = {};
    };
    again(hoverButton, hoverSlot);
    again(pressedButton, pressedSlot);
}

// Compares what is under the pointer with hoverButton and queues the transitions between them;
// pressedButton and mouseHeld choose which kind. MouseDown and MouseUp call this first, so they
// act on an up-to-date hoverButton.
bool Stage::MouseMove(double x, double y) {
    if (!root) return false;
    FindButtonsAgain();
    std::uint64_t over = ButtonAt(x, y);
    if (over != hoverButton) {
        StartRun();
        Instance* pressed = Lookup(pressedButton);
        if (!pressed && mouseHeld) {
            // Held down on nothing: only a menu button takes the press, as the pointer comes to it.
            hoverButton = 0;
            if (Instance* now = Lookup(over); now && TracksAsMenu(*now)) {
                hoverButton = pressedButton = over;
                RunButtonActions(*now, false, false, 0, kIdleToOverDown);
            }
        } else if (!pressed) {
            // Nothing held down: the pointer leaves one and comes over another.
            if (Instance* old = Lookup(hoverButton)) {
                old->buttonState = Instance::ButtonState::kUp;
                // The sound number goes with the change: 0 for leaving, 1 for coming over, 2 for a
                // press and 3 for a release.
                PlayButtonSound(*old, 0);
                RunButtonActions(*old, false, false, 0, kOverUpToIdle);
            }
            hoverButton = over;
            if (Instance* now = Lookup(hoverButton)) {
                PlayButtonSound(*now, 1);
                RunButtonActions(*now, false, false, 0, kIdleToOverUp);
            }
        } else if (TracksAsMenu(*pressed) || pressed->serial != hoverButton) {
            // Held down on a menu button: the press goes along to the menu button the pointer comes to.
            if (TracksAsMenu(*pressed)) {
                if (Instance* old = Lookup(hoverButton)) {
                    old->buttonState = Instance::ButtonState::kUp;
                    RunButtonActions(*old, false, false, 0, kOverDownToIdle);
                }
                hoverButton = over;
                if (Instance* now = Lookup(hoverButton); now && TracksAsMenu(*now)) {
                    // The press now belongs to this button, so a later MouseUp releases it and not
                    // the one where the press began.
                    pressedButton = now->serial;
                    RunButtonActions(*now, false, false, 0, kIdleToOverDown);
                } else if (Instance* other = Lookup(hoverButton); other && !TracksAsMenu(*other)) {
                    // An ordinary button gets no hover while the press is held. MouseUp calls
                    // MouseMove again after letting go, and then it gets its roll over.
                    hoverButton = 0;
                }
            } else if (over == pressed->serial) {
                hoverButton = over;  // back over the button held down
                RunButtonActions(*pressed, false, false, 0, kOutDownToOverDown);
            } else {
                // The pointer is over some other button while the press stays with the first, so
                // the other one is not told.
                hoverButton = 0;
            }
        } else {
            hoverButton = 0;  // off the button held down
            RunButtonActions(*pressed, false, false, 0, kOverDownToOutDown);
        }
        RunQueue();
    }
    // Calls from MouseDown and MouseUp at an unchanged position stop here, so a click without
    // movement sends no mouse move event.
    if (x != lastMouseX || y != lastMouseY) {
        lastMouseX = x;
        lastMouseY = y;
        if (HidesFocusOnPointer()) focusHighlighted = false;
        // Needs the position stored just above; the dragged clip is moved before scripts hear of
        // the move, so they see it in its new place.
        FollowPointer();
        StartRun();
        machine->MouseEvent(ClipAction::kMouseMove, "onMouseMove");
    }
    if (Instance* now = Lookup(hoverButton))
        now->buttonState = pressedButton == hoverButton ? Instance::ButtonState::kDown : Instance::ButtonState::kOver;
    hoverField = hoverButton ? 0 : FieldAt(x, y);
    // A press that began in a field selects from where it landed to where the pointer is.
    if (Instance* field = Lookup(selectingField); field && field->serial == focusedField) {
        Matrix toDevice = DeviceMatrixOf(*field), inverse;
        if (toDevice.Invert(inverse)) {
            Point local = inverse.Apply(Point{x, y});
            // Moves the caret and leaves the anchor where the press put it, which is what
            // stretches the selection.
            field->field->caret = LayOutField(*field->field, field->parent, &toDevice).CaretAt(local.x, local.y);
            KeepCaretInView(*field);
        }
    }
    return hoverButton != 0;
}

bool Stage::MouseDown(double x, double y) {
    mouseHeld = false;  // a press with no release before it starts afresh
    MouseMove(x, y);
    if (!root) return false;
    mouseHeld = true;
    focusHighlighted = false;
    StartRun();
    machine->MouseEvent(ClipAction::kMouseDown, "onMouseDown");
    // Looked up after the mouse down event, whose scripts may have removed the button.
    Instance* button = Lookup(hoverButton);
    // A press on an editable text field gives it the keyboard, the caret where it landed; one elsewhere takes the focus away.
    std::uint64_t field = button ? 0 : FieldAt(x, y);
    FocusField(field);
    if (Instance* focused = Lookup(field)) {
        Matrix toDevice = DeviceMatrixOf(*focused), inverse;
        if (toDevice.Invert(inverse)) {
            Point local = inverse.Apply(Point{x, y});
            // Both ends are put at the same spot, so nothing is selected until MouseMove moves the
            // caret away, which selectingField lets it do.
            focused->field->caret = focused->field->anchor =
                LayOutField(*focused->field, focused->parent, &toDevice).CaretAt(local.x, local.y);
        }
        selectingField = field;
        return true;
    }
    if (!button) return false;
    pressedButton = button->serial;
    button->buttonState = Instance::ButtonState::kDown;
    PlayButtonSound(*button, 2);
    StartRun();
    RunButtonActions(*button, true, false, 0);
    RunQueue();
    return true;
}

bool Stage::MouseUp(double x, double y) {
    // Runs while mouseHeld is still true, so the last stretch of movement counts as part of the
    // drag.
    MouseMove(x, y);
    mouseHeld = false;
    selectingField = 0;
    if (HidesFocusOnPointer()) focusHighlighted = false;
    if (!root) return false;
    StartRun();
    machine->MouseEvent(ClipAction::kMouseUp, "onMouseUp");
    std::uint64_t pressed = pressedButton;
    // Cleared before the calls to MouseMove below, which would otherwise still treat the button as
    // held down.
    pressedButton = 0;
    Instance* button = Lookup(pressed);
    if (!button) {
        MouseMove(x, y);  // let go on nothing: what the pointer is over now has it come over
        return false;
    }
    bool over = hoverButton == pressed;
    button->buttonState = over ? Instance::ButtonState::kOver : Instance::ButtonState::kUp;
    StartRun();
    if (over) {
        PlayButtonSound(*button, 3);
        RunButtonActions(*button, false, true, 0);
    } else {
        RunButtonActions(*button, false, false, 0, kOutDownToIdle);
    }
    RunQueue();
    // Let go elsewhere: what the pointer is over now has it come over.
    if (!over) {
        // Forgetting the hover makes MouseMove see a change if there is a button under the
        // pointer, and so send it the roll over held back during the press.
        hoverButton = 0;
        MouseMove(x, y);
    }
    return true;
}

// Walks the children from the lowest depth up, going into clips as they come, and stops at the
// first button with a condition for this key. Its actions are queued, not run; KeyPress runs the
// queue.
bool Stage::KeyPressIn(Instance& inst, int keyCode, int nesting) {
    if (nesting > limits.maxNesting) return false;
    bool reacted = false;
    std::vector<std::uint64_t> serials;
    for (auto& [depth, child] : inst.children) serials.push_back(child->serial);
    for (std::uint64_t serial : serials) {
        Instance* child = Lookup(serial);
        if (!child) continue;
        if (child->IsButton()) {
            for (const auto& cond : child->character->button.conditions)
                if (cond.keyCode == keyCode) reacted = true;
            // The first button waiting for the key takes it.
            if (reacted) {
                RunButtonActions(*child, false, false, keyCode);
                return true;
            }
        } else if (child->timeline) {
            if (KeyPressIn(*child, keyCode, nesting + 1)) return true;
        }
    }
    return reacted;
}

bool Stage::KeyPress(int keyCode) {
    // Codes outside 1 to 127 are refused before keyCode is used as an index into keysDown.
    if (!root || keyCode <= 0 || keyCode > 127) return false;
    // The key listeners and the clips' key events hear it go down first (and, with no word of its release, up).
    lastKey = keyCode;
    keysDown[keyCode] = true;
    StartRun();
    // The button or clip with the focus hears it first.
    if (Instance* focused = Lookup(focus); focused && !focused->field) machine->CallClipHandler(*focused, "onKeyDown");
    bool reacted = machine->KeyDown(keyCode);
    RunQueue();
    // Then Tab moves the focus on, the field with the focus takes editing keys and characters, or the buttons
    // that wait for the key see it.
    Instance* field = Lookup(focusedField);
    // Tab goes to FocusNext and not to the focused field. If there is nowhere to stop, it is still
    // offered to the buttons below.
    bool taken = keyCode == 18 ? FocusNext() : field && EditField(*field, keyCode, 0);
    if (!taken) {
        StartRun();
        taken = KeyPressIn(*root, keyCode, 0);
        std::vector<std::uint64_t> levelSerials;
        for (auto& [n, level] : levels) levelSerials.push_back(level->serial);
        // The root had the first chance; the levels follow in rising order until one takes the
        // key.
        for (std::uint64_t serial : levelSerials)
            if (Instance* level = Lookup(serial); level && !taken) taken = KeyPressIn(*level, keyCode, 0);
        RunQueue();
    }
    // Space presses and releases the button (or clip acting as one) with the focus.
    if (keyCode == ' ') {
        if (Instance* focused = Lookup(focus); focused && !focused->field) {
            StartRun();
            RunButtonActions(*focused, false, false, 0, kOverUpToOverDown, HandlerOrder::kAfterActions);
            RunQueue();
            // The press may have moved the focus or removed its holder, so the release goes to
            // whatever has the focus now, if anything.
            if (Instance* still = Lookup(focus)) {
                StartRun();
                RunButtonActions(*still, false, false, 0, kOverDownToOverUp, HandlerOrder::kAfterActions);
                RunQueue();
            }
            taken = true;
        }
    }
    // Where releases are not reported, KeyUp does nothing, so the key up is sent here, straight
    // after the press was handled.
    if (!keyReleasesTold) ReleaseKey(keyCode);
    return reacted || taken;
}

bool Stage::KeyUp(int keyCode) {
    if (!root || keyCode <= 0 || keyCode > 127 || !keyReleasesTold) return false;
    keysDown[keyCode] = false;
    lastKey = keyCode;
    ReleaseKey(keyCode);
    return true;
}

// Shared by KeyUp and KeyPress. As with a key going down, the focused button or clip hears it
// before the machine passes it on.
void Stage::ReleaseKey(int keyCode) {
    StartRun();
    if (Instance* focused = Lookup(focus); focused && !focused->field) machine->CallClipHandler(*focused, "onKeyUp");
    machine->KeyUp(keyCode);
    RunQueue();
}

}  // namespace vorlane::swf
