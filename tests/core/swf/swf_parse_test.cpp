// The parser on damaged and unusual files: clear refusals for unusable headers,
// everything else read as far as it goes.
#include <gtest/gtest.h>

#include "core/swf/swf_test_host.h"
#include "runtime/movie/movie.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;
using namespace vorlane::swf::test;

namespace {

// Builds small movies in memory, damages their bytes or tags, and checks what ParseMovie and
// Player make of them. Files that cannot be opened must give a null movie or a failed Load, with a
// message either way. Past the header the parser is expected to carry on: bad tags are counted and
// skipped, and a cut file still shows its first frame. Those cases are judged by rendered pixels,
// so loading and drawing are exercised together.
vt::Movie OneRect() {
    vt::Movie m(20, 20, 24);
    m.SetBackgroundColor({1, 2, 3});
    auto r = m.DefineRect(0, 0, 10, 10, {255, 0, 0});
    m.PlaceAt(r, 1, 0, 0).ShowFrame();
    return m;
}

TEST(SwfParse, HeaderFieldsAreRead) {
    vt::Bytes bytes = OneRect().Build(true);
    auto movie = ParseMovie(bytes);
    ASSERT_TRUE(movie);
    EXPECT_TRUE(movie->compressed);
    EXPECT_EQ(movie->version, 6);
    EXPECT_DOUBLE_EQ(movie->frameRate, 24);
    // The frame rectangle is in twips, 20 to the pixel, so a 20-pixel width reads as 400.
    EXPECT_EQ(movie->frameSize.xMax, 400);
    EXPECT_EQ(movie->background, (Rgba{1, 2, 3, 255}));
    EXPECT_EQ(movie->timeline.frames.size(), 1u);
    EXPECT_EQ(movie->dictionary.size(), 1u);
}

TEST(SwfParse, UnusableFilesAreRefusedWithAMessage) {
    vt::Bytes good = OneRect().Build(false);
    vt::Bytes packed = OneRect().Build(true);
    vt::Bytes badSignature = good;
    badSignature[0] = 'X';
    // The first 8 bytes (signature, version, length) are plain even in a compressed file; the zlib
    // stream starts right after them, so the garbage goes there.
    vt::Bytes garbageZlib(packed.begin(), packed.begin() + 8);
    garbageZlib.insert(garbageZlib.end(), {1, 2, 3, 4, 5, 6});
    // One byte past the fixed 8, so the cut falls inside the frame rectangle.
    vt::Bytes headerOnly(good.begin(), good.begin() + 9);
    struct Case {
        const char* name;
        vt::Bytes bytes;
    } cases[] = {{"empty", {}}, {"short", {'F', 'W', 'S'}}, {"signature", badSignature},
                 {"zlib", garbageZlib}, {"header cut", headerOnly}};
    for (const auto& c : cases) {
        ParseError error;
        EXPECT_EQ(ParseMovie(c.bytes, &error), nullptr) << c.name;
        EXPECT_FALSE(error.message.empty()) << c.name;
        // The same bytes through Player: a failed Load must report a message too and leave nothing
        // loaded.
        Player player;
        std::string message;
        EXPECT_FALSE(player.Load(c.bytes, &message)) << c.name;
        EXPECT_FALSE(player.Loaded());
    }
}

TEST(SwfParse, UnknownAndDamagedTagsAreSkippedAndTheRestIsRead) {
    vt::Movie m(20, 20);
    m.RawTag(777, {1, 2, 3});                 // unknown
    m.RawTag(2, {9});                         // a shape cut short
    auto r = m.DefineRect(0, 0, 10, 10, {0, 255, 0});
    m.PlaceAt(r, 1, 0, 0).ShowFrame();
    auto player = LoadPlayer(m, nullptr);
    ASSERT_TRUE(player);
    // One for the unknown code and one for the shape, whose single byte cannot even hold its
    // two-byte id.
    EXPECT_EQ(player->Movie()->tagsSkipped, 2u);
    EXPECT_EQ(RenderMovie(*player).At(5, 5), 0xFF00FF00u);
}

TEST(SwfParse, TruncatedFilesKeepWhatCameBeforeTheCut) {
    vt::Movie m(20, 20);
    auto r = m.DefineRect(0, 0, 10, 10, {0, 0, 255});
    m.PlaceAt(r, 1, 0, 0).ShowFrame();
    m.Do(vt::Actions().FsCommand("second", "")).ShowFrame();
    vt::Bytes bytes = m.Build(false);
    bytes.resize(bytes.size() - 12);  // into the second frame's action
    Player player;
    ASSERT_TRUE(player.Load(bytes));
    Image image(20, 20);
    player.Render(image.AsCanvas(), {0, 0, 20, 20}, false);
    EXPECT_EQ(image.At(5, 5), 0xFF0000FFu);
}

TEST(SwfParse, AStyleIndexPastTheDefinedStylesFillsNothing) {
    // Fill style 3 of a shape that defines one: the edges are kept, unfilled.
    vt::BitWriter w;
    w.U16(1);
    w.Append(vt::EncodeRect(0, 200, 0, 200));
    w.U8(1);
    w.U8(0);
    w.U8(255), w.U8(0), w.U8(0);
    w.U8(0);
    // Two bits per fill index, enough to write 3 although only style 1 exists; line indices get no
    // bits.
    w.Bits(2, 4);
    w.Bits(0, 4);
    w.Bits(0b000101, 6);  // style change: fill style 1, move to
    w.Bits(1, 5);          // move bits
    w.SignedBits(0, 1);
    w.SignedBits(0, 1);
    w.Bits(3, 2);          // fill style 1 = 3, past the one defined
    for (auto [dx, dy] : {std::pair{100, 0}, std::pair{0, 100}, std::pair{-100, -100}}) {
        w.Bits(0b11, 2);   // straight edge
        // The field stores the width less two, so 6 means 8 bits, which hold deltas of -100 to
        // 100.
        w.Bits(6, 4);      // 8 bits per delta
        w.Bits(1, 1);      // general line
        w.SignedBits(dx, 8);
        w.SignedBits(dy, 8);
    }
    w.Bits(0, 6);          // end of shape
    vt::Movie m(20, 20);
    m.RawTag(2, w.Data());
    // Character 1 is the id written at the start of the raw shape body.
    m.Place(1, 1).ShowFrame();
    auto player = LoadPlayer(m, nullptr);
    ASSERT_TRUE(player);
    EXPECT_EQ(RenderMovie(*player).At(5, 5), 0u);
}

}  // namespace
