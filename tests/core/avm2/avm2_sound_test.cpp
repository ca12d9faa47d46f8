// flash.media.Sound on a movie that links a class to a DefineSound: its length, play's channel
// (none for a start past the end), a stopped channel keeping its position, and soundComplete once
// the mixer has played the voice out.
#include <gtest/gtest.h>

#include <functional>

#include "core/swf/swf_test_host.h"
#include "runtime/avm2/machine.h"
#include "support/abc_writer.h"
#include "support/swf_writer.h"

namespace vorlane::swf::avm2 {
namespace {

namespace vt = vorlane::testing;
using Lines = std::vector<std::string>;

enum Op : std::uint8_t {
    kPushString = 0x2C, kPushScope = 0x30, kPushShort = 0x25, kNewFunction = 0x40, kCallProperty = 0x46,
    kReturnVoid = 0x47, kConstructSuper = 0x49, kConstructProp = 0x4A, kCallPropVoid = 0x4F, kFindPropStrict = 0x5D,
    kGetLex = 0x60, kGetProperty = 0x66, kGetLocal0 = 0xD0, kGetLocal1 = 0xD1, kGetLocal2 = 0xD2, kSetLocal1 = 0xD5,
    kSetLocal2 = 0xD6, kAdd = 0xA0,
};

// Looks in the unnamed package and in flash.media, so it serves Beep and trace as well as the
// members of Sound and its channel.
std::uint32_t Any(vt::AbcWriter& w, const std::string& name) {
    std::vector<std::uint32_t> nss{w.Namespace(0x16, ""), w.Namespace(0x16, "flash.media")};
    return w.Multiname(name, w.NsSet(nss));
}

// trace(text + <the value the code leaves>)
void Trace(vt::AbcWriter& w, vt::Code& c, const std::string& text, const std::function<void(vt::Code&)>& value) {
    c.Op(kFindPropStrict).U30(Any(w, "trace"));
    c.Op(kPushString).U30(w.String(text));
    value(c);
    c.Op(kAdd);
    c.Op(kCallPropVoid).U30(Any(w, "trace")).U30(1);
}

// A 100 ms sound (4410 samples at 44.1 kHz) linked to the class Beep, which extends Sound; the
// script plays it as `body` says, local 1 the Beep.
std::vector<std::uint8_t> BeepMovie(const std::function<void(vt::AbcWriter&, vt::Code&)>& body) {
    vt::AbcWriter w;
    auto beep = w.QName(w.Public(), "Beep");
    auto sound = w.QName(w.Namespace(0x16, "flash.media"), "Sound");
    auto iinit = w.Method(0), cinit = w.Method(0), entry = w.Method(0);
    vt::Code ic;
    ic.Op(kGetLocal0).Op(kPushScope).Op(kGetLocal0).Op(kConstructSuper).U30(0).Op(kReturnVoid);
    w.Body(iinit, ic.Bytes());
    vt::Code cc;
    cc.Op(kReturnVoid);
    w.Body(cinit, cc.Bytes());
    vt::Code ec;
    // Sound is fetched before Beep is made from it, and Beep must be stored before the next line
    // can find and construct it.
    ec.Op(kGetLocal0).Op(kPushScope).Op(0x65).U8(0).Op(kGetLex).U30(sound).Op(0x58).U30(0).Op(0x68).U30(beep);
    ec.Op(kFindPropStrict).U30(Any(w, "Beep")).Op(kConstructProp).U30(Any(w, "Beep")).U30(0).Op(kSetLocal1);
    body(w, ec);
    ec.Op(kReturnVoid);
    w.Body(entry, ec.Bytes());
    w.Class(beep, sound, 0, iinit, cinit);
    w.Script(entry, {{beep, 4, 1, 0, 0, 0, 0}});
    vt::AbcBytes abc = w.Build();

    vt::Movie movie(40, 30, 12, 10);
    movie.RawTag(69, {0x08, 0, 0, 0});
    // Two zero bytes for each of the 4410 samples give silence; 4410 / 44100 is a tenth of a
    // second, the 100 that length reports.
    const std::uint16_t id = movie.DefineSoundData(3, 3, true, false, 4410, vt::Bytes(4410 * 2, 0));
    vt::Bytes tag{0, 0, 0, 0, 0};
    tag.insert(tag.end(), abc.begin(), abc.end());
    movie.RawTag(82, tag);
    // One entry: a two-byte count, the sound's id with its low byte first, and the class name with
    // its closing zero. The name must match the class in the ABC.
    vt::Bytes symbols{1, 0, static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8), 'B', 'e', 'e', 'p', 0};
    movie.RawTag(76, symbols);
    movie.ShowFrame();
    movie.ShowFrame();
    return movie.Build();
}

TEST(Avm2Sound, ALinkedSoundPlaysOnAChannelThatTellsItsEnd) {
    test::RecordingHost host;
    Player player(&host);
    ASSERT_TRUE(player.Load(BeepMovie([](vt::AbcWriter& w, vt::Code& c) {
        Trace(w, c, "length ", [&](vt::Code& v) { v.Op(kGetLocal1).Op(kGetProperty).U30(Any(w, "length")); });
        // The length is 100, so a start at exactly 100 already counts as past the end and play
        // gives null instead of a channel.
        Trace(w, c, "past the end ", [&](vt::Code& v) { v.Op(kGetLocal1).Op(kPushShort).U30(100).Op(kCallProperty).U30(Any(w, "play")).U30(1); });
        // The channel is kept in local 2, as the traces and the listener below need the same one.
        c.Op(kGetLocal1).Op(kPushShort).U30(40).Op(kCallProperty).U30(Any(w, "play")).U30(1).Op(kSetLocal2);
        Trace(w, c, "", [&](vt::Code& v) { v.Op(kGetLocal2); });
        // Nothing has been mixed yet, so the position is still the start that was asked for.
        Trace(w, c, "from ", [&](vt::Code& v) { v.Op(kGetLocal2).Op(kGetProperty).U30(Any(w, "position")); });
        auto done = w.Method(1);
        vt::Code dc;
        // Inside the listener local 1 is the event, not the Beep.
        Trace(w, dc, "complete ", [&](vt::Code& v) { v.Op(kGetLocal1).Op(kGetProperty).U30(Any(w, "type")); });
        dc.Op(kReturnVoid);
        w.Body(done, dc.Bytes());
        c.Op(kGetLocal2).Op(kPushString).U30(w.String("soundComplete")).Op(kNewFunction).U30(done);
        c.Op(kCallPropVoid).U30(Any(w, "addEventListener")).U30(2);
    })));
    EXPECT_EQ(host.traces, (Lines{"length 100", "past the end null", "[object SoundChannel]", "from 40"}));
    // Room for one second of stereo at 44.1 kHz. From 40 ms only 60 ms are left, about 2646
    // samples, so a single mix plays the voice out.
    std::vector<std::int16_t> out(44100 * 2);
    player.MixSound(out);
    player.Tick();
    player.Tick();
    // The earlier lines stay in the host, so the list shows that soundComplete came once and after
    // them.
    EXPECT_EQ(host.traces, (Lines{"length 100", "past the end null", "[object SoundChannel]", "from 40", "complete soundComplete"}));
}

TEST(Avm2Sound, AStoppedChannelKeepsItsPositionAndNeverCompletes) {
    test::RecordingHost host;
    Player player(&host);
    ASSERT_TRUE(player.Load(BeepMovie([](vt::AbcWriter& w, vt::Code& c) {
        c.Op(kGetLocal1).Op(kCallProperty).U30(Any(w, "play")).U30(0).Op(kSetLocal2);
        auto done = w.Method(1);
        vt::Code dc;
        Trace(w, dc, "complete", [&](vt::Code& v) { v.Op(kPushString).U30(w.String("")); });
        dc.Op(kReturnVoid);
        w.Body(done, dc.Bytes());
        // The listener is added before the stop, so its silence later is due to the stop and not
        // to a missing listener.
        c.Op(kGetLocal2).Op(kPushString).U30(w.String("soundComplete")).Op(kNewFunction).U30(done);
        c.Op(kCallPropVoid).U30(Any(w, "addEventListener")).U30(2);
        c.Op(kGetLocal2).Op(kCallPropVoid).U30(Any(w, "stop")).U30(0);
        // The channel was stopped before any mixing, so the position it keeps is 0.
        Trace(w, c, "stopped at ", [&](vt::Code& v) { v.Op(kGetLocal2).Op(kGetProperty).U30(Any(w, "position")); });
    })));
    std::vector<std::int16_t> out(44100 * 2);
    // The buffer is ten times as long as the sound, so a voice still playing would have ended here
    // and traced "complete".
    player.MixSound(out);
    player.Tick();
    EXPECT_EQ(host.traces, (Lines{"stopped at 0"}));
}

}  // namespace
}  // namespace vorlane::swf::avm2
