// The opcode list: every code carries the name the format gives it, and the
// codes that share a handler with another (the multibyte string actions) do
// what their twins do.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "core/swf/swf_test_host.h"
#include "runtime/avm1/opcodes.h"

namespace vt = vorlane::testing;
using namespace vorlane::swf;
using namespace vorlane::swf::test;
using V = vt::Value;
using A = vt::Actions;

namespace {

// One row of the expected list. The code is kept as a number of its own beside the enumerator, so
// a wrong value in the Opcode enum differs from it and does not carry over into the expectation.
struct Documented {
    Opcode opcode;
    std::uint8_t code;
    std::string_view name;
};

// Written out again here, from the format's own tables, so a slip in the list shows.
constexpr Documented kDocumented[] = {
    {Opcode::NextFrame, 0x04, "NextFrame"},         {Opcode::PreviousFrame, 0x05, "PreviousFrame"},
    {Opcode::Play, 0x06, "Play"},                   {Opcode::Stop, 0x07, "Stop"},
    {Opcode::ToggleQuality, 0x08, "ToggleQuality"}, {Opcode::StopSounds, 0x09, "StopSounds"},
    {Opcode::Add, 0x0A, "Add"},                     {Opcode::Subtract, 0x0B, "Subtract"},
    {Opcode::Multiply, 0x0C, "Multiply"},           {Opcode::Divide, 0x0D, "Divide"},
    {Opcode::Equals, 0x0E, "Equals"},               {Opcode::Less, 0x0F, "Less"},
    {Opcode::And, 0x10, "And"},                     {Opcode::Or, 0x11, "Or"},
    {Opcode::Not, 0x12, "Not"},                     {Opcode::StringEquals, 0x13, "StringEquals"},
    {Opcode::StringLength, 0x14, "StringLength"},   {Opcode::StringExtract, 0x15, "StringExtract"},
    {Opcode::Pop, 0x17, "Pop"},                     {Opcode::ToInteger, 0x18, "ToInteger"},
    {Opcode::GetVariable, 0x1C, "GetVariable"},     {Opcode::SetVariable, 0x1D, "SetVariable"},
    {Opcode::SetTarget2, 0x20, "SetTarget2"},       {Opcode::StringAdd, 0x21, "StringAdd"},
    {Opcode::GetProperty, 0x22, "GetProperty"},     {Opcode::SetProperty, 0x23, "SetProperty"},
    {Opcode::CloneSprite, 0x24, "CloneSprite"},     {Opcode::RemoveSprite, 0x25, "RemoveSprite"},
    {Opcode::Trace, 0x26, "Trace"},                 {Opcode::StartDrag, 0x27, "StartDrag"},
    {Opcode::EndDrag, 0x28, "EndDrag"},             {Opcode::StringLess, 0x29, "StringLess"},
    {Opcode::Throw, 0x2A, "Throw"},                 {Opcode::CastOp, 0x2B, "CastOp"},
    {Opcode::ImplementsOp, 0x2C, "ImplementsOp"},   {Opcode::RandomNumber, 0x30, "RandomNumber"},
    {Opcode::MBStringLength, 0x31, "MBStringLength"}, {Opcode::CharToAscii, 0x32, "CharToAscii"},
    {Opcode::AsciiToChar, 0x33, "AsciiToChar"},     {Opcode::GetTime, 0x34, "GetTime"},
    {Opcode::MBStringExtract, 0x35, "MBStringExtract"}, {Opcode::MBCharToAscii, 0x36, "MBCharToAscii"},
    {Opcode::MBAsciiToChar, 0x37, "MBAsciiToChar"}, {Opcode::Delete, 0x3A, "Delete"},
    {Opcode::Delete2, 0x3B, "Delete2"},             {Opcode::DefineLocal, 0x3C, "DefineLocal"},
    {Opcode::CallFunction, 0x3D, "CallFunction"},   {Opcode::Return, 0x3E, "Return"},
    {Opcode::Modulo, 0x3F, "Modulo"},               {Opcode::NewObject, 0x40, "NewObject"},
    {Opcode::DefineLocal2, 0x41, "DefineLocal2"},   {Opcode::InitArray, 0x42, "InitArray"},
    {Opcode::InitObject, 0x43, "InitObject"},       {Opcode::TypeOf, 0x44, "TypeOf"},
    {Opcode::TargetPath, 0x45, "TargetPath"},       {Opcode::Enumerate, 0x46, "Enumerate"},
    {Opcode::Add2, 0x47, "Add2"},                   {Opcode::Less2, 0x48, "Less2"},
    {Opcode::Equals2, 0x49, "Equals2"},             {Opcode::ToNumber, 0x4A, "ToNumber"},
    {Opcode::ToString, 0x4B, "ToString"},           {Opcode::PushDuplicate, 0x4C, "PushDuplicate"},
    {Opcode::StackSwap, 0x4D, "StackSwap"},         {Opcode::GetMember, 0x4E, "GetMember"},
    {Opcode::SetMember, 0x4F, "SetMember"},         {Opcode::Increment, 0x50, "Increment"},
    {Opcode::Decrement, 0x51, "Decrement"},         {Opcode::CallMethod, 0x52, "CallMethod"},
    {Opcode::NewMethod, 0x53, "NewMethod"},         {Opcode::InstanceOf, 0x54, "InstanceOf"},
    {Opcode::Enumerate2, 0x55, "Enumerate2"},       {Opcode::BitAnd, 0x60, "BitAnd"},
    {Opcode::BitOr, 0x61, "BitOr"},                 {Opcode::BitXor, 0x62, "BitXor"},
    {Opcode::BitLShift, 0x63, "BitLShift"},         {Opcode::BitRShift, 0x64, "BitRShift"},
    {Opcode::BitURShift, 0x65, "BitURShift"},       {Opcode::StrictEquals, 0x66, "StrictEquals"},
    {Opcode::Greater, 0x67, "Greater"},             {Opcode::StringGreater, 0x68, "StringGreater"},
    {Opcode::Extends, 0x69, "Extends"},             {Opcode::GotoFrame, 0x81, "GotoFrame"},
    {Opcode::GetURL, 0x83, "GetURL"},               {Opcode::StoreRegister, 0x87, "StoreRegister"},
    {Opcode::ConstantPool, 0x88, "ConstantPool"},   {Opcode::WaitForFrame, 0x8A, "WaitForFrame"},
    {Opcode::SetTarget, 0x8B, "SetTarget"},         {Opcode::GoToLabel, 0x8C, "GoToLabel"},
    {Opcode::WaitForFrame2, 0x8D, "WaitForFrame2"}, {Opcode::DefineFunction2, 0x8E, "DefineFunction2"},
    {Opcode::Try, 0x8F, "Try"},                     {Opcode::With, 0x94, "With"},
    {Opcode::Push, 0x96, "Push"},                   {Opcode::Jump, 0x99, "Jump"},
    {Opcode::GetURL2, 0x9A, "GetURL2"},             {Opcode::DefineFunction, 0x9B, "DefineFunction"},
    {Opcode::If, 0x9D, "If"},                       {Opcode::Call, 0x9E, "Call"},
    {Opcode::GotoFrame2, 0x9F, "GotoFrame2"},
};

// The check runs both ways. Each row must match the enum and the name lookup, and each byte
// without a row must have an empty name, so an opcode added to the lookup without a row here fails
// as well.
TEST(SwfOpcodes, EachCodeHasTheFormatsNameAndNoOtherCodeHasOne) {
    // Collects the codes seen in the table, first to find repeated rows and then to know which
    // bytes should have no name.
    std::set<int> listed;
    for (const Documented& d : kDocumented) {
        // The assertions below are the same for each row, so the trace adds the opcode's name to a
        // failure message.
        SCOPED_TRACE(d.name);
        EXPECT_EQ(static_cast<std::uint8_t>(d.opcode), d.code);
        EXPECT_EQ(OpcodeName(d.code), d.name);
        // insert reports false when the code is already in the set, which catches a row copied
        // without changing its number.
        EXPECT_TRUE(listed.insert(d.code).second) << "listed twice";
    }
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
    // end. It also makes the failure message print a number and not a character.
    for (int code = 0; code < 256; ++code)
        if (!listed.count(code)) EXPECT_EQ(OpcodeName(static_cast<std::uint8_t>(code)), "") << code;
}

// Each value reported through fscommand under its own name.
std::map<std::string, std::string> Reported(const A& script) {
    // The script is the movie's single frame and runs while the player loads, so no tick is needed
    // before the commands are read.
    vt::Movie m(20, 20);
    m.Do(script).ShowFrame();
    RecordingHost host;
    auto player = LoadPlayer(m, &host);
    // The function returns a value, so a failed load can be recorded but cannot end the test from
    // here. The map is then simply empty.
    EXPECT_TRUE(player);
    std::map<std::string, std::string> out;
    // A name reported twice keeps its last value, so the scripts must use distinct names.
    for (const auto& [command, args] : host.commands) out[command] = args;
    return out;
}

// The command text lies below the value because GetURL2 takes the target from the top of the stack
// and the URL from under it. The value block must leave one item.
A Report(const std::string& name, const A& value) {
    return A().Push(V::Str("FSCommand:" + name)).Append(value).GetUrl2(false);
}

// Each operation runs through its single-byte code and its multibyte code on the same input, and
// both results are reported from one script. The inputs are plain ASCII, where a character is one
// byte, so the two forms have to agree.
TEST(SwfOpcodes, TheMultibyteStringCodesDoWhatTheirTwinsDo) {
    // Op takes the raw byte, and a scoped enum does not convert to one by itself.
    auto code = [](Opcode op) { return static_cast<std::uint8_t>(op); };
    // The operands are the string, the start and the count. The start is counted from 1, so 2 and
    // 3 select the second to the fourth character of "hello", which is "ell".
    auto extract = [&](Opcode op) { return A().Push({V::Str("hello"), V::Int(2), V::Int(3)}).Op(code(op)); };
    A script;
    // Both operations take the string "Abc" alone, so one loop can cover them: the length is 3 and
    // the code of the first character, A, is 65.
    for (auto [name, single, multibyte] : {std::tuple{"length", Opcode::StringLength, Opcode::MBStringLength},
                                           std::tuple{"ord", Opcode::CharToAscii, Opcode::MBCharToAscii}}) {
        // The single-byte result is stored under the bare name and its twin under the same name
        // with "mb " in front. The comparison at the end builds its keys in the same way, so the
        // two must stay in step.
        script.Append(Report(std::string(name), A().Push(V::Str("Abc")).Op(code(single))));
        script.Append(Report(std::string("mb ") + name, A().Push(V::Str("Abc")).Op(code(multibyte))));
    }
    // These run the other way, from a number to a character: 66 becomes B.
    script.Append(Report("chr", A().Push(V::Int(66)).Op(code(Opcode::AsciiToChar))));
    script.Append(Report("mb chr", A().Push(V::Int(66)).Op(code(Opcode::MBAsciiToChar))));
    script.Append(Report("extract", extract(Opcode::StringExtract)));
    script.Append(Report("mb extract", extract(Opcode::MBStringExtract)));
    auto reported = Reported(script);
    // The single-byte results are checked against fixed values first. Without that, two reports
    // that did not arrive would both read as empty strings, and the comparison of the twins would
    // still pass.
    EXPECT_EQ(reported["length"], "3");
    EXPECT_EQ(reported["ord"], "65");
    EXPECT_EQ(reported["chr"], "B");
    EXPECT_EQ(reported["extract"], "ell");
    // The name is added to the message because the expectation is shared by the four operations.
    for (const char* name : {"length", "ord", "chr", "extract"}) EXPECT_EQ(reported[std::string("mb ") + name], reported[name]) << name;
}

}  // namespace
