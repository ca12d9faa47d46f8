// The action opcodes, each written once: its code, its name, and the
// interpreter's handler for it. The Opcode enumeration, OpcodeName and the
// interpreter's dispatch table (Avm1Machine::Execute) are all made from this list.
#pragma once

#include <cstdint>
#include <string_view>

// ACTION(code, Name): carried out by Avm1Machine::OpName.
// SAME(code, Name, Handler): another code for what Avm1Machine::OpHandler does.
#define VORLANE_AVM1_OPCODES(ACTION, SAME)               \
    ACTION(0x04, NextFrame)                              \
    ACTION(0x05, PreviousFrame)                          \
    ACTION(0x06, Play)                                   \
    ACTION(0x07, Stop)                                   \
    ACTION(0x08, ToggleQuality)                          \
    ACTION(0x09, StopSounds)                             \
    ACTION(0x0A, Add)                                    \
    ACTION(0x0B, Subtract)                               \
    ACTION(0x0C, Multiply)                               \
    ACTION(0x0D, Divide)                                 \
    ACTION(0x0E, Equals)                                 \
    ACTION(0x0F, Less)                                   \
    ACTION(0x10, And)                                    \
    ACTION(0x11, Or)                                     \
    ACTION(0x12, Not)                                    \
    ACTION(0x13, StringEquals)                           \
    ACTION(0x14, StringLength)                           \
    ACTION(0x15, StringExtract)                          \
    ACTION(0x17, Pop)                                    \
    ACTION(0x18, ToInteger)                              \
    ACTION(0x1C, GetVariable)                            \
    ACTION(0x1D, SetVariable)                            \
    ACTION(0x20, SetTarget2)                             \
    ACTION(0x21, StringAdd)                              \
    ACTION(0x22, GetProperty)                            \
    ACTION(0x23, SetProperty)                            \
    ACTION(0x24, CloneSprite)                            \
    ACTION(0x25, RemoveSprite)                           \
    ACTION(0x26, Trace)                                  \
    ACTION(0x27, StartDrag)                              \
    ACTION(0x28, EndDrag)                                \
    ACTION(0x29, StringLess)                             \
    ACTION(0x2A, Throw)                                  \
    ACTION(0x2B, CastOp)                                 \
    ACTION(0x2C, ImplementsOp)                           \
    ACTION(0x30, RandomNumber)                           \
    SAME(0x31, MBStringLength, StringLength)             \
    ACTION(0x32, CharToAscii)                            \
    ACTION(0x33, AsciiToChar)                            \
    ACTION(0x34, GetTime)                                \
    SAME(0x35, MBStringExtract, StringExtract)           \
    SAME(0x36, MBCharToAscii, CharToAscii)               \
    SAME(0x37, MBAsciiToChar, AsciiToChar)               \
    ACTION(0x3A, Delete)                                 \
    ACTION(0x3B, Delete2)                                \
    ACTION(0x3C, DefineLocal)                            \
    ACTION(0x3D, CallFunction)                           \
    ACTION(0x3E, Return)                                 \
    ACTION(0x3F, Modulo)                                 \
    ACTION(0x40, NewObject)                              \
    ACTION(0x41, DefineLocal2)                           \
    ACTION(0x42, InitArray)                              \
    ACTION(0x43, InitObject)                             \
    ACTION(0x44, TypeOf)                                 \
    ACTION(0x45, TargetPath)                             \
    ACTION(0x46, Enumerate)                              \
    ACTION(0x47, Add2)                                   \
    ACTION(0x48, Less2)                                  \
    ACTION(0x49, Equals2)                                \
    ACTION(0x4A, ToNumber)                               \
    ACTION(0x4B, ToString)                               \
    ACTION(0x4C, PushDuplicate)                          \
    ACTION(0x4D, StackSwap)                              \
    ACTION(0x4E, GetMember)                              \
    ACTION(0x4F, SetMember)                              \
    ACTION(0x50, Increment)                              \
    ACTION(0x51, Decrement)                              \
    ACTION(0x52, CallMethod)                             \
    ACTION(0x53, NewMethod)                              \
    ACTION(0x54, InstanceOf)                             \
    ACTION(0x55, Enumerate2)                             \
    ACTION(0x60, BitAnd)                                 \
    ACTION(0x61, BitOr)                                  \
    ACTION(0x62, BitXor)                                 \
    ACTION(0x63, BitLShift)                              \
    ACTION(0x64, BitRShift)                              \
    ACTION(0x65, BitURShift)                             \
    ACTION(0x66, StrictEquals)                           \
    ACTION(0x67, Greater)                                \
    ACTION(0x68, StringGreater)                          \
    ACTION(0x69, Extends)                                \
    ACTION(0x81, GotoFrame)                              \
    ACTION(0x83, GetURL)                                 \
    ACTION(0x87, StoreRegister)                          \
    ACTION(0x88, ConstantPool)                           \
    ACTION(0x8A, WaitForFrame)                           \
    ACTION(0x8B, SetTarget)                              \
    ACTION(0x8C, GoToLabel)                              \
    ACTION(0x8D, WaitForFrame2)                          \
    ACTION(0x8E, DefineFunction2)                        \
    ACTION(0x8F, Try)                                    \
    ACTION(0x94, With)                                   \
    ACTION(0x96, Push)                                   \
    ACTION(0x99, Jump)                                   \
    ACTION(0x9A, GetURL2)                                \
    ACTION(0x9B, DefineFunction)                         \
    ACTION(0x9D, If)                                     \
    ACTION(0x9E, Call)                                   \
    ACTION(0x9F, GotoFrame2)

namespace vorlane::swf {

// The byte that closes a block of action records (it is no action itself).
inline constexpr std::uint8_t kEndOfActions = 0x00;
// Codes from this one on are followed by a 16-bit length and that many operand bytes.
inline constexpr std::uint8_t kFirstCodeWithOperands = 0x80;

// The fixed one-byte underlying type means that any byte read from a block of actions can be cast
// to Opcode with a defined result, even one that no row lists. Such a value equals no enumerator:
// 0x16, between StringExtract (0x15) and Pop (0x17), is one, and so is kEndOfActions. A switch or
// table over Opcode therefore still has to deal with the gaps. The enumeration is scoped, so short
// names such as Add, Call and Push stay out of the namespace, and names such as Delete, If, Return
// and Try differ from the keywords by their capital alone.
enum class Opcode : std::uint8_t {
// The row ACTION(0x04, NextFrame) becomes "NextFrame = 0x04,". The value is written out for each
// row, so moving a row or leaving a gap in the codes shifts no other opcode. The comma after the
// last row is allowed in an enumerator list.
#define VORLANE_AVM1_ENUMERATOR(code, Name) Name = code,
// Handler is dropped here, since sharing a handler does not make two codes one value:
// MBStringLength is 0x31 while StringLength stays 0x14. Code that compares against
// Opcode::StringLength does not match 0x31 and has to name both where both are meant. The
// parameter must stay all the same, because each SAME row passes three arguments.
#define VORLANE_AVM1_SAME_ENUMERATOR(code, Name, Handler) Name = code,
    // The list takes the two macros by name and applies them row by row. A name used twice stops
    // the build here; a code used twice does not, as two enumerators may share a value.
    VORLANE_AVM1_OPCODES(VORLANE_AVM1_ENUMERATOR, VORLANE_AVM1_SAME_ENUMERATOR)
#undef VORLANE_AVM1_ENUMERATOR
#undef VORLANE_AVM1_SAME_ENUMERATOR
};

// The opcode's name, for diagnostics; empty for a code that is no action.
constexpr std::string_view OpcodeName(std::uint8_t code) {
    // Switches on the raw byte, so a caller can ask about whatever it has read without checking it
    // first: 0x00 and 0x16 both reach the default. The names are string literals, so a returned
    // view stays valid for the whole run. The empty view has a null data pointer and must not be
    // handed on as a C string.
    switch (code) {
// #Name turns the row's name into text exactly as spelled, so ACTION(0x96, Push) gives: case 0x96:
// return "Push"; and renaming a row also changes what diagnostics print. Each case returns, so
// none falls into the next.
#define VORLANE_AVM1_NAME(code, Name) \
    case code: return #Name;
// Gives the code's own name and not its handler's: 0x35 reads as MBStringExtract, which keeps it
// apart from 0x15 in diagnostics although both run the same handler.
#define VORLANE_AVM1_SAME_NAME(code, Name, Handler) \
    case code: return #Name;
        // Two rows with the same code become duplicate case labels and fail to compile, which
        // guards the list where the enumeration would accept them. No semicolon follows, as each
        // row brings its own.
        VORLANE_AVM1_OPCODES(VORLANE_AVM1_NAME, VORLANE_AVM1_SAME_NAME)
#undef VORLANE_AVM1_NAME
#undef VORLANE_AVM1_SAME_NAME
    default: return {};
    }
}

}  // namespace vorlane::swf
