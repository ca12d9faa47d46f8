// The player's classes for ActionScript 3 (flash.events, flash.display, flash.utils' timers,
// flash.system.fscommand): what the machine keeps for them beside its objects, and the calls the
// machine makes into them each frame. The display objects' tree is held here, one node per object;
// the main timeline's object and the clips its frames place are tied to the stage's instances.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/avm2/machine.h"
#include "runtime/display/instance.h"

namespace vorlane::swf::avm2 {

struct Listener {
    std::string type;
    Value fn;
    bool capture = false;
    int priority = 0;
    bool weak = false;
    std::uint64_t order = 0;  // among equal priorities the first added runs first
};

struct EventState {
    std::string type;
    bool bubbles = false, cancelable = false;
    Object* target = nullptr;
    Object* currentTarget = nullptr;
    int phase = 2;
    bool stopped = false, stoppedNow = false, prevented = false;
    std::map<std::string, Value> fields;  // what the input gave its subclass's fields (stageX, keyCode...)
};

struct DisplayNode {
    Object* parent = nullptr;
    std::vector<Object*> children;
    double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, alpha = 1;
    bool visible = true;
    std::string name;
    std::uint64_t instance = 0;  // the stage's instance it is tied to (its serial), if any
    bool isStage = false;
    bool container = false;
    Bounds drawn;  // what its graphics drew, in its own pixels
    Object* graphics = nullptr;
    bool timelinePlaced = false;  // placed by a timeline: its name is fixed
    bool scriptMoved = false;     // a script moved it: the timeline no longer takes it away
    int scriptFrame = -1;         // the frame whose frame script ran last
    int shownFrame = -1;          // the frame scripts saw it on when the last frame's work ended
    double penX = 0, penY = 0, penHalf = 0;  // the drawing pen, and half the line's thickness
    std::map<int, Value> kept;    // properties kept as scripts set them
    std::shared_ptr<Drawing> ownDrawing;  // what its graphics drew while it is tied to no instance
};

struct PlayerTimer {
    std::uint64_t id = 0;
    Value fn;  // setTimeout / setInterval: the function; Timer objects: the object in `owner`
    std::vector<Value> args;
    Object* owner = nullptr;
    double period = 0, due = 0;
    bool repeat = false;
};

struct TimerState {
    double delay = 0;
    int repeatCount = 0, currentCount = 0;
    std::uint64_t running = 0;  // its entry in the timers; 0 stopped
};

struct PlayerState {
    std::unordered_map<Object*, TimerState> timerObjects;
    std::unordered_map<Object*, std::array<double, 4>> geom;  // Points (x, y) and Rectangles (x, y, w, h)
    std::unordered_map<Object*, Object*> graphicsOwner;  // Graphics objects: the display object they draw
    std::unordered_map<Object*, std::map<std::string, Value>> fields;  // the media, net and system classes' properties
    double soundBufferTime = 5;  // SoundMixer.bufferTime, in seconds
    Object* mixerTransform = nullptr;  // SoundMixer.soundTransform
    std::map<std::uint64_t, Object*> playingChannels;  // the mixer's token of each playing SoundChannel
    std::uint64_t nextSoundToken = 1;
    std::uint64_t pendingInstance = 0;  // the instance the display object being made is tied to
    Klass* pendingClass = nullptr;      // and that object's class: another made first in its constructor is not it
    std::unordered_map<std::uint16_t, std::string> symbolClasses;  // the movie's SymbolClass, by character
    // What holds the instances of symbols a script made with `new` until they join the list: off the
    // stage's tree, so not drawn, but their timelines play as the reference's do.
    std::unique_ptr<Instance> holder;
    std::int32_t nextHeldDepth = 0;
    std::unordered_map<Object*, std::vector<Listener>> listeners;
    std::unordered_map<Object*, EventState> events;
    std::unordered_map<Object*, DisplayNode> nodes;
    std::unordered_map<std::uint64_t, Object*> byInstance;  // instance serial to its object
    std::vector<Object*> broadcast;  // objects listening for the frame events, in the order they began
    std::vector<PlayerTimer> timers;
    std::uint64_t nextTimer = 1, nextOrder = 1;
    Object* stage = nullptr;
    Object *pointerOver = nullptr, *pointerPressed = nullptr;  // what the mouse is over, and what it went down on
    Object* loaderInfo = nullptr;  // the main movie's, and what it hands out
    Object *loaderParameters = nullptr, *loaderSharedEvents = nullptr, *applicationDomain = nullptr;
    Klass* loaderInfoClass = nullptr;
    int dispatchDepth = 0;
    bool invalidated = false;  // Stage.invalidate: the render event is due before the next drawing
    bool holdFrames = false;  // clips report the frame they were on (what the timeline removes goes from there)
    Klass *eventClass = nullptr, *displayObjectClass = nullptr, *containerClass = nullptr, *stageClass = nullptr,
          *movieClipClass = nullptr, *spriteClass = nullptr, *shapeClass = nullptr, *graphicsClass = nullptr,
          *pointClass = nullptr, *rectangleClass = nullptr, *timerClass = nullptr, *timerEventClass = nullptr, *textFieldClass = nullptr;
};

// --- installed by InstallLibrary, in this order ---
void InstallEvents(Machine& m);   // player_events.cpp
void InstallDisplay(Machine& m);  // player_display.cpp
void InstallSystem(Machine& m);   // player_system.cpp
void InstallText(Machine& m);     // player_text.cpp
void InstallGeom(Machine& m);     // player_geom.cpp
void InstallNetSystem(Machine& m);  // player_net_system.cpp
void InstallSound(Machine& m);      // player_sound.cpp

// --- geometry (player_geom.cpp) ---
Object* NewPoint(Machine& m, double x, double y);
Object* NewRectangle(Machine& m, double x, double y, double w, double h);
bool ReadPoint(Machine& m, const Value& v, double& x, double& y);  // false for anything but a Point

// --- events (player_events.cpp) ---
Object* NewEvent(Machine& m, Klass* k, const std::string& type, bool bubbles = false, bool cancelable = false);
// Dispatches through the target's ancestors (capture, target, bubble); false when it was cancelled.
bool Dispatch(Machine& m, Object* target, Object* event);
// A plain Event of that type, to one object.
void DispatchSimple(Machine& m, Object* target, const std::string& type, bool bubbles = false);
// enterFrame, frameConstructed, exitFrame, render: to every listener, whatever list it is on.
void Broadcast(Machine& m, const std::string& type);
bool HasListener(Machine& m, Object* o, const std::string& type);
// Runs a script call as the player does: an uncaught error is reported, a budget ends it.
void RunGuarded(Machine& m, const std::function<void()>& body);

// --- display (player_display.cpp) ---
DisplayNode* NodeOf(Machine& m, Object* o);  // null for anything but a display object
Object* ParentOf(Machine& m, Object* o);
Instance* InstanceOf(Machine& m, const DisplayNode& n);  // the stage's instance it is tied to, if any
// A property the class's objects keep as scripts set it (converted to the initial value's type).
void KeepProperty(Machine& m, Klass* k, const char* name, Value initial);
bool OnStage(Machine& m, Object* o);
// Makes the document class's object as the main timeline's, on the stage; null when its constructor failed.
Object* ConstructDocument(Machine& m, Klass* k, Instance& root);
// The timelines moved: the clips they removed leave the objects' tree, and (placing) the ones they placed join it.
void SyncTimeline(Machine& m, bool placing = true);
// Each clip's frame script for the frame it is on, when it has not run there yet.
void RunClipFrameScripts(Machine& m);
void MarkFramesShown(Machine& m);

// --- the instances of objects scripts made (player_display_instances.cpp) ---
// A new Sprite or Shape's own instance, held off the list until it joins it.
void GiveOwnInstance(Machine& m, Object* o, DisplayNode& n);
// It left the list: its instance goes back off the stage's tree.
void ReleaseToHolder(Machine& m, DisplayNode& n);
// The container's script children move under its instance, in its child list's order.
void LayOutScriptChildren(Machine& m, Object* container);
// For the sweep: an instance only a script's object keeps (one it made, off the list), which does not
// keep that object; and the instances of the objects the sweep found unreached go from the stage.
bool HeldByScriptOnly(Machine& m, std::uint64_t serial);
void ReleaseUnreachedInstances(Machine& m);

// The deepest display object whose drawing is under the stage point (null when none), and the
// point in an object's own space.
Object* ObjectAtPoint(Machine& m, Object* from, double x, double y, int nesting = 0);
bool StageToLocal(Machine& m, Object* o, double& x, double& y);

// --- system (player_system.cpp) ---
void RunPlayerTimers(Machine& m);
void RenderIfInvalidated(Machine& m);  // render to its listeners once after an invalidate

}  // namespace vorlane::swf::avm2
