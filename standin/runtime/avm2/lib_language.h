// The language's libraries that live in files of their own, each installed
// by one function; InstallLanguage runs them all once the core classes exist.
#pragma once

#include <cstdint>

namespace vorlane::swf::avm2 {

class Machine;
struct Object;
struct Value;

// A ByteArray's bytes by index: false when o is no ByteArray. Reads set *read (undefined past the
// end); writes store the low byte of *write, growing the array.
bool ByteArrayIndex(Machine& m, Object* o, std::uint32_t index, Value* read, const Value* write);

void InstallLanguage(Machine& m);

void InstallRegExp(Machine& m);  // lib_regexp.cpp
void InstallJson(Machine& m);    // lib_json.cpp
void InstallUri(Machine& m);     // lib_uri.cpp
void InstallByteArray(Machine& m);  // lib_bytearray.cpp
void InstallNumberStatics(Machine& m);  // lib_number.cpp
void InstallNativeLengths(Machine& m);  // lib_lengths.cpp, last
void InstallUtils(Machine& m);   // lib_utils.cpp, after the others

}  // namespace vorlane::swf::avm2
