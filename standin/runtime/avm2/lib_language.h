// The language's libraries that live in files of their own, each installed
// by one function; InstallLanguage runs them all once the core classes exist.
#pragma once

namespace vorlane::swf::avm2 {

class Machine;

void InstallLanguage(Machine& m);

void InstallRegExp(Machine& m);  // lib_regexp.cpp
void InstallJson(Machine& m);    // lib_json.cpp
void InstallUri(Machine& m);     // lib_uri.cpp
void InstallNumberStatics(Machine& m);  // lib_number.cpp
void InstallNativeLengths(Machine& m);  // lib_lengths.cpp, last
void InstallUtils(Machine& m);   // lib_utils.cpp, after the others

}  // namespace vorlane::swf::avm2
