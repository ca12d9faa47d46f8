// The one list of the language libraries kept in files of their own.
#include "runtime/avm2/lib_language.h"

namespace vorlane::swf::avm2 {

void InstallLanguage(Machine& m) {
    InstallRegExp(m);
    InstallJson(m);
    InstallUri(m);
    InstallByteArray(m);
    InstallDictionary(m);
    InstallNumberStatics(m);
    InstallUtils(m);
    InstallNativeLengths(m);
    InstallNativeArity(m);
}

}  // namespace vorlane::swf::avm2
