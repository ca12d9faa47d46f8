/*
 * Checks the FLV reading layer from the file header down to script values, on a real fixture and
 * on hand-built bytes. AllTags reads the header, then pulls tags until the reader gives no more,
 * and the tests on whole, cut and altered files compare its lists. Tag bodies then go to the video
 * or script readers, while packet headers and AMF data are also fed in directly. Damaged input is
 * expected to yield what came before the damage, or an empty result, within fixed bounds.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/video/flv.h"
#include "core/video/video_fixtures.h"

namespace vorlane::swf::video {
namespace {

// Returns an empty list when the header cannot be read, and then leaves `truncated` as the caller
// set it.
std::vector<FlvTag> AllTags(std::span<const std::uint8_t> file, bool* truncated = nullptr) {
    std::vector<FlvTag> tags;
    const auto header = ReadFlvHeader(file);
    if (!header) return tags;
    FlvTagReader reader(file, *header);
    while (auto tag = reader.Next()) tags.push_back(*tag);
    // Asked only after Next has run out, since the cut is met at the end of the walk.
    if (truncated) *truncated = reader.Truncated();
    return tags;
}

TEST(FlvReader, WalksTheFixtureTagsWithTimestampsAndMetadata) {
    const auto file = testing::ReadFixture("h263_testsrc_72x56.flv");
    ASSERT_FALSE(file.empty());
    const auto header = ReadFlvHeader(file);
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->hasVideo);
    EXPECT_FALSE(header->hasAudio);
    // Starts as true so that the check below passes only if the walk really wrote false.
    bool truncated = true;
    const auto tags = AllTags(file, &truncated);
    EXPECT_FALSE(truncated);
    ASSERT_EQ(tags.size(), 9u);
    ASSERT_EQ(tags[0].type, FlvTagType::Script);
    const auto call = ReadScriptTag(tags[0].body);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->name, "onMetaData");
    ASSERT_EQ(call->arguments.size(), 1u);
    const AmfValue* width = AmfMember(call->arguments[0], "width");
    const AmfValue* height = AmfMember(call->arguments[0], "height");
    ASSERT_TRUE(width && height);
    EXPECT_EQ(width->number, 72);
    EXPECT_EQ(height->number, 56);
    for (std::size_t i = 1; i < tags.size(); ++i) {
        EXPECT_EQ(tags[i].type, FlvTagType::Video);
        // Tag 0 is the metadata, so video frame n is tag n + 1: tag 5 is frame 4, at 400 ms, and a
        // key frame because 4 % 4 is 0.
        EXPECT_EQ(tags[i].timestamp, (i - 1) * 100);
        const auto packet = ReadVideoPacket(tags[i].body);
        ASSERT_TRUE(packet);
        EXPECT_EQ(packet->codec, static_cast<std::uint8_t>(VideoCodec::SorensonH263));
        EXPECT_EQ(packet->kind, (i - 1) % 4 == 0 ? VideoFrameKind::Key : VideoFrameKind::Inter);
    }
}

TEST(FlvReader, AFileCutAnywhereYieldsTheWholeTagsBeforeTheCut) {
    const auto file = testing::ReadFixture("h263_testsrc_72x56.flv");
    const auto whole = AllTags(file);
    ASSERT_EQ(whole.size(), 9u);
    for (std::size_t cut = 0; cut < file.size(); ++cut) {
        const std::vector<std::uint8_t> part(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
        bool truncated = false;
        const auto tags = AllTags(part, &truncated);
        // A tag counts once its 11 header bytes and its body are there; the size field that
        // follows it is not needed. With a 100-byte body at offset 13, the tag counts from a cut
        // of 124 on. Cuts inside the file header expect 0, which matches the empty list from
        // AllTags.
        std::size_t expected = 0;
        while (expected < whole.size() && whole[expected].offset + 11 + whole[expected].body.size() <= cut) ++expected;
        ASSERT_EQ(tags.size(), expected) << "cut at " << cut;
        for (std::size_t i = 0; i < tags.size(); ++i) EXPECT_EQ(tags[i].timestamp, whole[i].timestamp);
    }
}

TEST(FlvReader, ATagDeclaringMoreThanTheFileHoldsEndsTheWalk) {
    auto file = testing::ReadFixture("h263_testsrc_72x56.flv");
    const auto whole = AllTags(file);
    ASSERT_GE(whole.size(), 3u);
    const std::size_t at = whole[2].offset;
    // The offset is that of the type byte, so the next byte is the high one of the 24-bit body
    // size: at least 0xFF0000, or 16,711,680 bytes.
    file[at + 1] = 0xFF;  // a 16 MB tag in a 6 KB file
    bool truncated = false;
    const auto tags = AllTags(file, &truncated);
    EXPECT_EQ(tags.size(), 2u);
    EXPECT_TRUE(truncated);
}

TEST(FlvReader, HeadersAndPacketsThatCannotBeRead) {
    // In turn: no bytes, a signature with nothing after it, a wrong third letter, and a header
    // length of 8 where the header itself takes 9.
    const std::vector<std::vector<std::uint8_t>> badHeaders = {
        {}, {'F', 'L', 'V'}, {'F', 'L', 'X', 1, 5, 0, 0, 0, 9}, {'F', 'L', 'V', 1, 5, 0, 0, 0, 8}};
    for (const auto& bytes : badHeaders) EXPECT_FALSE(ReadFlvHeader(bytes));
    EXPECT_FALSE(ReadVideoPacket({}));
    // The high four bits name the frame kind and the low four the codec: here codec 2 with kind 0,
    // which is not a kind.
    const std::uint8_t noKind[] = {0x02};
    EXPECT_FALSE(ReadVideoPacket(noKind));
    // 0x2E is 0010 1110 in bits: format 2, rate code 3, the 16-bit flag set, the stereo flag
    // clear. That byte is not sound data, so two bytes remain.
    const std::uint8_t audio[] = {0x2E, 1, 2};  // MP3, 44.1 kHz, 16 bits, mono
    const auto packet = ReadAudioPacket(audio);
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->format, 2);
    EXPECT_EQ(packet->rate, 44100u);
    EXPECT_TRUE(packet->sixteenBit);
    EXPECT_FALSE(packet->stereo);
    EXPECT_EQ(packet->data.size(), 2u);
}

// Builds a marked AMF string: type 2, a 16-bit big-endian length, then the text. The length holds
// at most 65,535.
std::vector<std::uint8_t> AmfString(std::string_view text) {
    std::vector<std::uint8_t> out = {2, static_cast<std::uint8_t>(text.size() >> 8), static_cast<std::uint8_t>(text.size())};
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

TEST(FlvReader, ScriptDataWithinItsBounds) {
    // "onCuePoint", then an object {name: "a", time: 1.5, list: [true, null]}.
    std::vector<std::uint8_t> body = AmfString("onCuePoint");
    // Keys carry a length but no type marker, unlike values. 0x3FF8 followed by six zero bytes is
    // the double 1.5, type 10 is an array with a 32-bit count, and an empty key followed by 9
    // closes the object.
    const std::uint8_t object[] = {3, 0, 4, 'n', 'a', 'm', 'e', 2, 0, 1, 'a',
                                   0, 4, 't', 'i', 'm', 'e', 0, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0,
                                   0, 4, 'l', 'i', 's', 't', 10, 0, 0, 0, 2, 1, 1, 5,
                                   0, 0, 9};
    body.insert(body.end(), std::begin(object), std::end(object));
    const auto call = ReadScriptTag(body);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->name, "onCuePoint");
    ASSERT_EQ(call->arguments.size(), 1u);
    const AmfValue& cue = call->arguments[0];
    ASSERT_EQ(cue.members.size(), 3u);
    EXPECT_EQ(AmfMember(cue, "name")->text, "a");
    EXPECT_EQ(AmfMember(cue, "time")->number, 1.5);
    const AmfValue* list = AmfMember(cue, "list");
    ASSERT_EQ(list->elements.size(), 2u);
    EXPECT_EQ(list->elements[0].kind, AmfValue::Kind::Boolean);
    EXPECT_EQ(list->elements[1].kind, AmfValue::Kind::Null);

    // Every shorter body keeps the name, or fails as a whole when the name is cut.
    for (std::size_t cut = 0; cut < body.size(); ++cut) {
        const auto part = ReadScriptTag(std::span(body).first(cut));
        // The name takes 13 bytes: 1 for the marker, 2 for the length and 10 letters.
        EXPECT_EQ(part.has_value(), cut >= 13) << cut;
    }

    // Nesting past the depth bound and an array claiming four billion elements stop the read.
    std::vector<std::uint8_t> deep = AmfString("onMetaData");
    // Each round opens a one-element array whose element is the next round's array, giving 100
    // levels with none closed.
    for (int i = 0; i < 100; ++i) deep.insert(deep.end(), {10, 0, 0, 0, 1});
    const auto nested = ReadScriptTag(deep, AmfLimits{.maxDepth = 16, .maxValues = 4096});
    ASSERT_TRUE(nested);
    ASSERT_EQ(nested->arguments.size(), 1u);
    int depth = 0;
    for (const AmfValue* value = &nested->arguments[0]; !value->elements.empty(); value = &value->elements[0]) ++depth;
    // Allows one level of slack, so the test does not fix whether the outermost array counts
    // towards the bound.
    EXPECT_LE(depth, 17);
    EXPECT_GE(depth, 16);
    std::vector<std::uint8_t> lying = AmfString("onMetaData");
    // The count is 0xFFFFFFFF, but only nine bytes follow: a number marker and its eight-byte
    // value. Space must not be reserved by the declared count.
    lying.insert(lying.end(), {10, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    const auto partial = ReadScriptTag(lying);
    ASSERT_TRUE(partial);
    ASSERT_EQ(partial->arguments.size(), 1u);
    EXPECT_EQ(partial->arguments[0].elements.size(), 1u);  // the one number there
}

}  // namespace
}  // namespace vorlane::swf::video
