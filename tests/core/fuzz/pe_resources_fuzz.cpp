// Fuzzes the packer's readers of outside images and icons: a PE image's
// resource tree (read, then rewritten and read again), an .ico file and a
// version resource. Damage must be a PeError, never a crash or a read past
// the input; what is rewritten must read back the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "pack/rules/pe_resources.h"

namespace pe = vorlane::pack::pe;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  try {
    (void)pe::ParseIconFile(bytes);
  } catch (const pe::PeError&) {
  }
  try {
    (void)pe::ParseVersionResource(bytes);
  } catch (const pe::PeError&) {
  }
  try {
    std::vector<pe::Resource> resources = pe::ReadResources(bytes);
    resources.push_back({pe::ResourceId::Number(10), pe::ResourceId::Name(u"ADDED"), 0, 0, {1, 2, 3}});
    const std::vector<std::uint8_t> rewritten = pe::ReplaceResources(bytes, resources);
    // Entries with the same type, name and language collapse into one.
    std::set<std::tuple<bool, std::u16string, int, bool, std::u16string, int, int>> keys;
    for (const auto& r : resources) {
      keys.insert({r.type.named, r.type.name, r.type.id, r.name.named, r.name.name, r.name.id, r.language});
    }
    if (pe::ReadResources(rewritten).size() != keys.size()) std::abort();
  } catch (const pe::PeError&) {
  }
  return 0;
}
