// The language's libraries that live in files of their own, each installed
// by one function; InstallLanguage runs them all once the core classes exist.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorlane::swf::avm2 {

class Machine;
struct Object;
struct Value;

// A ByteArray's bytes by index: false when o is no ByteArray. Reads set *read (undefined past the
// end); writes store the low byte of *write, growing the array.
bool ByteArrayIndex(Machine& m, Object* o, std::uint32_t index, Value* read, const Value* write);

// A Dictionary's object keys, by identity (its elements hold key, value, key, value, ...). Each
// returns false when o is no Dictionary, leaving the ordinary lookup by the key's string.
bool DictionaryGet(Object* o, Object* key, Value& out);
bool DictionarySet(Object* o, Object* key, const Value& value);
bool DictionaryHas(Object* o, Object* key, bool& has);
bool DictionaryDelete(Object* o, Object* key);
std::size_t DictionaryKeys(const Object* o);
// A property's name as for-in gives it: a Dictionary gives index-like names back as numbers.
Value DictionaryKeyName(const Object* o, const std::string& name);  // how many object keys it holds (0 for other objects)

void InstallLanguage(Machine& m);

void InstallRegExp(Machine& m);  // lib_regexp.cpp
void InstallJson(Machine& m);    // lib_json.cpp
void InstallUri(Machine& m);     // lib_uri.cpp
void InstallDictionary(Machine& m);  // lib_dictionary.cpp
void InstallByteArray(Machine& m);  // lib_bytearray.cpp
void InstallNumberStatics(Machine& m);  // lib_number.cpp
void InstallNativeLengths(Machine& m);  // lib_lengths.cpp, last
void InstallNativeArity(Machine& m);    // lib_arity.cpp, after the classes it names
void InstallUtils(Machine& m);   // lib_utils.cpp, after the others

}  // namespace vorlane::swf::avm2
