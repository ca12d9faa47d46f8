// Shared objects kept between runs: the AMF0 form of their values and files,
// the keys that place them under a host's folder, and SharedObject in a movie
// saving, ending, and finding its data again in the next run.
#include <gtest/gtest.h>

#include <cstring>

#include "core/swf/swf_test_host.h"
#include "runtime/amf/amf0.h"
#include "runtime/shared_object_key.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;
using namespace vorlane::swf::test;
using V = vt::Value;
using A = vt::Actions;

namespace {

// Takes ints so that values above 0x7F, such as 0xBF, can be listed without a cast at each use; a
// braced list of char would reject them as narrowing. Only the low eight bits of each survive, and
// zero bytes stay in the string because its length is counted, not ended by a terminator.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes) out.push_back(static_cast<char>(b));
    return out;
}

std::string Encode(const amf0::Value& v) {
    std::string out;
    amf0::WriteValue(v, out);
    return out;
}

// The class name goes into text, the same field a string value keeps its characters in. It is
// given here only for the typed object row; the other callers leave it out.
amf0::Value ObjectWith(amf0::Value::Type type, amf0::Members members, std::string className = {}) {
    amf0::Value v = amf0::Value::Of(type);
    v.members = std::move(members);
    v.text = std::move(className);
    return v;
}

TEST(Amf0, ValuesAreWrittenInTheFormatsBytes) {
    amf0::Value date = amf0::Value::Of(amf0::Value::kDate);
    date.number = 0;
    amf0::Value strict = amf0::Value::Of(amf0::Value::kStrictArray);
    strict.elements = {amf0::Value::Bool(true), amf0::Value::Of(amf0::Value::kNull)};
    amf0::Value ecma = ObjectWith(amf0::Value::kEcmaArray, {{"0", amf0::Value::Number(0)}});
    // Three, though the array holds one member, so the expected bytes 8, 0, 0, 0, 3 show that the
    // length written comes from this field and not from a count of the members.
    ecma.length = 3;
    // Each row pairs a value with its exact encoding, numbers being big-endian doubles: 1.5 has
    // the exponent field 0x3FF and the top mantissa bit set, which gives 0x3F, 0xF8 and six zero
    // bytes.
    const struct Row {
        const char* name;
        amf0::Value value;
        std::string bytes;
    } rows[] = {
        {"number", amf0::Value::Number(1.5), Bytes({0, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0})},
        {"boolean", amf0::Value::Bool(true), Bytes({1, 1})},
        {"string", amf0::Value::String("ab"), Bytes({2, 0, 2, 'a', 'b'})},
        {"null and undefined", amf0::Value::Of(amf0::Value::kNull), Bytes({5})},
        {"undefined", amf0::Value::Of(amf0::Value::kUndefined), Bytes({6})},
        {"object", ObjectWith(amf0::Value::kObject, {{"a", amf0::Value::Bool(false)}}),
         Bytes({3, 0, 1, 'a', 1, 0, 0, 0, 9})},
        {"typed object", ObjectWith(amf0::Value::kTypedObject, {}, "C"), Bytes({0x10, 0, 1, 'C', 0, 0, 9})},
        {"ECMA array: its length, then its members", ecma,
         Bytes({8, 0, 0, 0, 3, 0, 1, '0', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9})},
        {"strict array", strict, Bytes({0x0A, 0, 0, 0, 2, 1, 1, 5})},
        {"date: ms, then a time zone", date, Bytes({0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Encode(row.value), row.bytes);
        std::size_t used = 0;
        std::optional<amf0::Value> back = amf0::ReadValue(row.bytes, used);
        ASSERT_TRUE(back);
        // The reader reports how much it took, and it must be the whole row: stopping short would
        // make the next value in a file start at the wrong byte.
        EXPECT_EQ(used, row.bytes.size());
        // Values are compared by writing them again, so nested members and elements are covered
        // without comparing the fields one by one.
        EXPECT_EQ(Encode(*back), row.bytes);  // read back to the same value
    }
    // A reference names an object read before it: alone it refers to nothing.
    EXPECT_EQ(Encode(amf0::Value::Reference(2)), Bytes({7, 0, 2}));
    std::size_t alone = 0;
    EXPECT_FALSE(amf0::ReadValue(Bytes({7, 0, 0}), alone));
    // A string past 16-bit lengths is a long string.
    const std::string longText(70000, 'x');
    const std::string encoded = Encode(amf0::Value::String(longText));
    // 70000 is 0x00011170, so four length bytes 0, 1, 0x11, 0x70 follow the marker. Two bytes
    // could count no further than 65535.
    EXPECT_EQ(encoded.substr(0, 5), Bytes({0x0C, 0, 1, 0x11, 0x70}));
    std::size_t used = 0;
    std::optional<amf0::Value> back = amf0::ReadValue(encoded, used);
    ASSERT_TRUE(back);
    // The long form exists only in the bytes: the value read back has the same type as a short
    // string, so code using it needs no second case.
    EXPECT_EQ(back->type, amf0::Value::kString);
    EXPECT_EQ(back->text, longText);
}

// A number, an object and a reference, in that order. "player" is the one object in the file, so
// index 0 has something to refer to; the same reference with no object before it is among the
// refused rows of the test below.
std::string SampleSol() {
    amf0::SolFile file;
    file.name = "save";
    file.members.emplace_back("score", amf0::Value::Number(42));
    file.members.emplace_back("player", ObjectWith(amf0::Value::kObject, {{"name", amf0::Value::String("Ann")}}));
    file.members.emplace_back("again", amf0::Value::Reference(0));
    return amf0::WriteSol(file);
}

TEST(Amf0, SolFilesReadBackAndDamagedOnesReadAsNothing) {
    const std::string good = SampleSol();
    // The length counts what follows its own field, hence the size less six. It is big-endian and
    // the sample is short, so the value sits in the last of the four bytes and the three before it
    // are zero.
    EXPECT_EQ(good.substr(0, 16), Bytes({0, 0xBF, 0, 0, 0, static_cast<int>(good.size() - 6), 'T', 'C', 'S', 'O', 0, 4, 0, 0, 0, 0}));
    std::optional<amf0::SolFile> read = amf0::ReadSol(good);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, "save");
    ASSERT_EQ(read->members.size(), 3u);
    EXPECT_EQ(read->members[0].first, "score");
    EXPECT_EQ(read->members[0].second.number, 42);
    EXPECT_EQ(read->members[1].second.members.at(0).second.text, "Ann");
    // The reader leaves a reference as a reference. Turning it back into the shared object is left
    // to whoever uses the members.
    EXPECT_EQ(read->members[2].second.type, amf0::Value::kReference);

    auto withLength = [&](std::string bytes) {  // the header's length made true again after a change
        // The six bytes left out are the two at the start and the length field itself. Without
        // this correction the changed files would be refused for their length alone, and the
        // damage each row is about would never be reached.
        const std::size_t n = bytes.size() - 6;
        for (int i = 0; i < 4; ++i) bytes[2 + i] = static_cast<char>((n >> (24 - 8 * i)) & 0xFF);
        return bytes;
    };
    // A hundred strict arrays, each holding the next one as its single element, with a null
    // innermost. Each count is true and no byte is lacking, so depth is the one thing left to
    // refuse.
    std::string nested;
    for (int i = 0; i < 100; ++i) nested += Bytes({0x0A, 0, 0, 0, 1});
    nested += Bytes({5});
    // Everything up to the first member: the name's four characters and the four bytes after them
    // are kept. Rows add a member by hand: a two-byte name length, the name, a value, then a zero
    // end byte.
    const std::string header = good.substr(0, good.find("save") + 4 + 4);
    // Counts are checked against the bytes that remain. The string claims 65535 characters with
    // two bytes left, and the array claims 0x7FFFFFFF elements with one left, so trusting either
    // would read past the end or ask for a huge allocation.
    const struct Row {
        const char* name;
        std::string bytes;
    } rows[] = {
        {"empty", ""},
        {"its length says more than there is", good.substr(0, good.size() - 1)},
        {"its length says less than there is", good + Bytes({0})},
        {"not TCSO", withLength(good.substr(0, 6) + "TCSX" + good.substr(10))},
        {"a string longer than the file", withLength(header + Bytes({0, 1, 'a', 2, 0xFF, 0xFF, 'x', 0}))},
        {"an array counting more elements than bytes", withLength(header + Bytes({0, 1, 'a', 0x0A, 0x7F, 0xFF, 0xFF, 0xFF, 0}))},
        {"a reference to no object", withLength(header + Bytes({0, 1, 'a', 7, 0, 0, 0}))},
        {"an unknown marker", withLength(header + Bytes({0, 1, 'a', 0x42, 0}))},
        {"nesting past the depth read", withLength(header + Bytes({0, 1, 'a'}) + nested + Bytes({0}))},
        {"a member without its end byte", withLength(header + Bytes({0, 1, 'a', 5}))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(amf0::ReadSol(row.bytes));
    }
    // Every cut of a good file is refused by its length; with the length made to fit, a cut between members
    // reads as the members before it and any other is refused, never read past its end.
    for (std::size_t n = 0; n < good.size(); ++n) {
        EXPECT_FALSE(amf0::ReadSol(good.substr(0, n))) << n;
        std::optional<amf0::SolFile> cut = amf0::ReadSol(withLength(good.substr(0, n)));
        if (cut) EXPECT_LT(cut->members.size(), 3u) << n;
    }
}

TEST(SharedObjectKey, NamesAndMoviePathsBecomeFileNamesThatStayInTheFolder) {
    const std::optional<std::string> none;
    // A key is host, movie path, then name. The drive's colon, the port and the query go, and the
    // host is lower-cased. A local path takes the place of the movie's path but must lead to it:
    // "C:/Games" is accepted for C:/Games/game.swf, "/Other" is not. Dot-dot parts of the URL are
    // dropped, while a name containing one is refused outright.
    const struct Row {
        const char* url;
        const char* name;
        std::optional<std::string> localPath;
        const char* key;  // null: refused
    } rows[] = {
        {"file:///test.swf", "save", none, "localhost/test.swf/save"},
        {"file:///C:/Games/Run/game.swf", "save", none, "localhost/C/Games/Run/game.swf/save"},
        {"C:\\Program Files\\Game\\game.exe", "save", none, "localhost/C/Program Files/Game/game.exe/save"},
        {"http://Example.COM:8080/a/b.swf?x=1#top", "s", none, "example.com/a/b.swf/s"},
        {"file:///C:/Games/game.swf", "save", std::string("/"), "localhost/save"},
        {"file:///C:/Games/game.swf", "save", std::string("C:/Games"), "localhost/C/Games/save"},
        {"file:///C:/Games/game.swf", "save", std::string("/Other"), nullptr},
        {"file:///a/../../b.swf", "save", none, "localhost/a/b.swf/save"},
        {"file:///test.swf", "levels/one", none, "localhost/test.swf/levels/one"},
        {"file:///test.swf", "../up", none, nullptr},
        {"file:///test.swf", "a/./b", none, nullptr},
        {"file:///test.swf", "a//b", none, nullptr},
        {"file:///test.swf", "/root", none, nullptr},
        {"file:///test.swf", "back\\slash", none, nullptr},
        {"file:///test.swf", "c:drive", none, nullptr},
        {"file:///test.swf", "with space", none, nullptr},
        {"file:///test.swf", "", none, nullptr},
        {"http://../x.swf", "s", none, "localhost/x.swf/s"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.url) + " " + row.name);
        const std::optional<std::string> key = SharedObjectKey(row.url, row.name, row.localPath);
        if (!row.key) {
            EXPECT_FALSE(key) << *key;
            continue;
        }
        ASSERT_TRUE(key);
        EXPECT_EQ(*key, row.key);
        // The check of finished keys is a separate function, so each key made here is put through
        // it too; if the two disagreed, a key could be built that the check then rejects.
        EXPECT_TRUE(SharedObjectKeyIsSafe(*key));
    }
    for (const char* bad : {"", "/a", "a/", "a/../b", "a/./b", "a//b", "a\\b", "C:/a", "a/\n"}) EXPECT_FALSE(SharedObjectKeyIsSafe(bad)) << bad;
}

// ---- SharedObject in a movie ----

struct StorageHost : RecordingHost {
    // Lives in the host, not the player, so it outlasts each run; a second PlayOnce with the same
    // host sees what the first one saved.
    std::map<std::string, std::string> stored;
    int writes = 0;
    bool KeepsSharedObjects() const override { return true; }
    // A key that was never written gives nullopt, which keeps "no file" apart from a file whose
    // contents are bad.
    std::optional<std::string> ReadSharedObject(const std::string& key) override {
        auto it = stored.find(key);
        return it == stored.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    bool WriteSharedObject(const std::string& key, const std::string& bytes) override {
        ++writes;
        // Empty bytes mean delete. This is the one place an entry is removed, so the test of
        // clear() finding no entry shows that an empty write reached the host.
        if (bytes.empty()) stored.erase(key);
        else stored[key] = bytes;
        return true;
    }
};

A S(const std::string& s) { return A().Push(V::Str(s)); }
A N(int n) { return A().Push(V::Int(n)); }
A Var(const std::string& name) { return A().Get(name); }
// Pushes the last argument first and the count on top, the order CallMethod takes them off. For
// {a, 2} the stack is 2, a, then the count 2. The same layout also serves to build the array in
// the saving test.
A Args(const std::vector<A>& args) {
    A a;
    for (auto it = args.rbegin(); it != args.rend(); ++it) a.Append(*it);
    return a.Push(V::Int(static_cast<int>(args.size())));
}
A Call(const A& object, const std::string& method, const std::vector<A>& args = {}) {
    return Args(args).Append(object).Push(V::Str(method)).CallMethod();
}
A Mem(const A& object, const std::string& name) { return A().Append(object).Push(V::Str(name)).GetMember(); }
A SetVar(const std::string& name, const A& value) { return A().Push(V::Str(name)).Append(value).SetVariable(); }
A SetMem(const A& object, const std::string& name, const A& value) {
    return A().Append(object).Push(V::Str(name)).Append(value).SetMember();
}
// Keeps the running text at the bottom of the stack and adds a comma and the next part to it, so
// several results reach the host as one string, such as "42,2,a".
A Join(const std::vector<A>& parts) {
    A a = S("");
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) a.Push(V::Str(",")).Add2();
        a.Append(parts[i]).Add2();
    }
    return a;
}
// Sends the value out of the movie as an FSCommand, which the host records under the given name;
// this is how a script's results reach the test once the player is gone.
A Report(const std::string& name, const A& value) { return A().Push(V::Str("FSCommand:" + name)).Append(value).GetUrl2(false); }
// A method call leaves its result on the stack even when nobody wants it; the pop keeps it from
// building up under later actions.
A Do(const A& expression) { return A().Append(expression).Pop(); }
// Reads the variable "so" at the time it runs, so Open must come earlier in the same script.
A Data() { return Mem(Var("so"), "data"); }
A Open(const char* name) { return SetVar("so", Call(Var("SharedObject"), "getLocal", {S(name)})); }

// Plays a one-frame movie and returns its reports as "name=value;" in the order sent. Commands are
// cleared first so that each run shows its own, while the stored files are kept. The script is
// copied because adding Stop changes the builder.
std::string PlayOnce(const A& script, StorageHost& host) {
    vt::Movie m(20, 20);
    m.Do(A(script).Stop()).ShowFrame();
    host.commands.clear();
    {
        auto player = std::make_unique<Player>(&host);
        // The URL is part of the key, so each run must use the same one to find the same file. It
        // makes "save" into localhost/C/Games/game.swf/save.
        player->SetUrl("file:///C:/Games/game.swf");
        auto bytes = m.Build(false);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function returns a string.
        EXPECT_TRUE(player->Load(bytes));
    }  // the movie ends here
    std::string out;
    for (const auto& [command, args] : host.commands) out += command + "=" + args + ";";
    return out;
}

TEST(SwfSharedObject, DataSavedInOneRunIsFoundInTheNext) {
    StorageHost host;
    // Saved without a flush: the movie's end writes it.
    A save = A(Open("save"))
                 .Append(SetMem(Data(), "score", N(42)))
                 .Append(SetMem(Data(), "list", Args({S("a"), N(2)}).Op(0x42)))
                 .Append(SetMem(Data(), "player", A().Push(V::Str("name")).Push(V::Str("Ann")).Push(V::Int(1)).Op(0x43)))
                 .Append(SetMem(Mem(Data(), "player"), "self", Mem(Data(), "player")))
                 .Append(Report("size", A().Append(Call(Var("so"), "getSize")).Push(V::Int(0)).Op(0x67)));  // greater
    // The size is asked for before anything has been written, so it has to come from the live
    // data. The player object also holds itself in "self", which would never finish writing if it
    // were followed instead of stored as a reference.
    EXPECT_EQ(PlayOnce(save, host), "size=true;");
    ASSERT_EQ(host.stored.count("localhost/C/Games/game.swf/save"), 1u);
    std::optional<amf0::SolFile> file = amf0::ReadSol(host.stored["localhost/C/Games/game.swf/save"]);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->name, "save");

    A load = A(Open("save")).Append(Report(
        "got", Join({Mem(Data(), "score"), Mem(Mem(Data(), "list"), "length"), Mem(Mem(Data(), "list"), "0"),
                     Mem(Mem(Data(), "player"), "name"), Mem(Mem(Mem(Data(), "player"), "self"), "name"),
                     A().Append(Mem(Mem(Data(), "player"), "self")).Append(Mem(Data(), "player")).Op(0x66)})));  // strict equals
    // The last part compares player.self with player by identity: true means that the reference
    // came back as the same object and not as an equal copy.
    EXPECT_EQ(PlayOnce(load, host), "got=42,2,a,Ann,Ann,true;");

    // clear() empties it and takes the file away.
    EXPECT_EQ(PlayOnce(A(Open("save")).Append(Do(Call(Var("so"), "clear"))).Append(Report("after", A().Append(Mem(Data(), "score")).Op(0x44))), host),
              "after=undefined;");
    EXPECT_EQ(host.stored.count("localhost/C/Games/game.swf/save"), 0u);
}

TEST(SwfSharedObject, DamagedFilesReadAsEmptyAndBadNamesGiveNull) {
    StorageHost host;
    // Thirty bytes keep the header and part of the members, so the length in the header no longer
    // matches and the file reads as nothing.
    host.stored["localhost/C/Games/game.swf/save"] = SampleSol().substr(0, 30);
    A script = A(Open("save"))
                   .Append(Report("damaged", A().Append(Mem(Data(), "score")).Op(0x44)))
                   .Append(SetMem(Data(), "score", N(7)))
                   .Append(Report("flushed", Call(Var("so"), "flush")))
                   .Append(Report("bad", Join({Call(Var("SharedObject"), "getLocal", {S("../x")}),
                                               Call(Var("SharedObject"), "getLocal", {S("a b")})})));
    EXPECT_EQ(PlayOnce(script, host), "damaged=undefined;flushed=true;bad=null,null;");
    // The flush replaced the damaged file with one that reads.
    std::optional<amf0::SolFile> file = amf0::ReadSol(host.stored["localhost/C/Games/game.swf/save"]);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->members.size(), 1u);
    EXPECT_EQ(file->members[0].second.number, 7);
    // Still one entry: the two names that gave null left nothing behind under any key.
    EXPECT_EQ(host.stored.size(), 1u);

    // A file the movie could not use and did not write to stays as it was when the movie ends.
    const std::string damaged = SampleSol().substr(0, 30);
    host.stored["localhost/C/Games/game.swf/other"] = damaged;
    EXPECT_EQ(PlayOnce(A(Open("other")).Append(Report("read", A().Append(Mem(Data(), "score")).Op(0x44))), host), "read=undefined;");
    EXPECT_EQ(host.stored["localhost/C/Games/game.swf/other"], damaged);
}

}  // namespace
