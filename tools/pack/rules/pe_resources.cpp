// Reading and rewriting the resource section of a 32-bit Windows image.
//
// Every read is bounded by the image; offsets inside the resource tree are
// checked against the section before use, and the tree's depth is fixed at
// the three levels (type, name, language) the loader uses, so a damaged
// image is an error, never a loop or a read past the end.

#include "pack/rules/pe_resources.h"

#include <algorithm>
#include <map>
#include <set>

namespace vorlane::pack::pe {
namespace {

std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  if (at > b.size() || b.size() - at < 2) throw PeError("the image ends inside its headers");
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  if (at > b.size() || b.size() - at < 4) throw PeError("the image ends inside its headers");
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Append16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Append32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
std::uint32_t AlignUp(std::uint32_t value, std::uint32_t alignment) {
  if (alignment == 0) return value;
  const std::uint64_t aligned = (static_cast<std::uint64_t>(value) + alignment - 1) / alignment * alignment;
  if (aligned > 0xFFFFFFFFu) throw PeError("the image would grow past 4 GB");
  return static_cast<std::uint32_t>(aligned);
}

constexpr std::uint32_t kDiscardable = 0x02000000;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::size_t kResourceDirectory = 2;
constexpr std::size_t kDebugDirectory = 6;

struct Section {
  std::size_t headerAt = 0;
  std::string name;
  std::uint32_t virtualSize = 0, virtualAddress = 0, rawSize = 0, rawPointer = 0, characteristics = 0;
};

// The headers of a PE image: where things are, as offsets into the file.
struct Headers {
  std::size_t coffAt = 0;
  std::size_t optionalAt = 0;
  bool pe32Plus = false;
  std::uint32_t sectionAlignment = 0, fileAlignment = 0;
  std::size_t directoriesAt = 0;
  std::uint32_t directoryCount = 0;
  std::vector<Section> sections;

  [[nodiscard]] std::size_t CheckSumAt() const { return optionalAt + 64; }
  [[nodiscard]] std::size_t SizeOfImageAt() const { return optionalAt + 56; }
  [[nodiscard]] std::size_t SymbolTableAt() const { return coffAt + 8; }
};

Headers ReadHeaders(std::span<const std::uint8_t> image) {
  if (image.size() < 64 || image[0] != 'M' || image[1] != 'Z') throw PeError("the engine image is not a PE file");
  Headers h;
  const std::uint32_t peAt = U32(image, 0x3C);
  if (peAt > image.size() - 4 || U32(image, peAt) != 0x00004550) throw PeError("the engine image is not a PE file");
  h.coffAt = peAt + 4;
  const std::uint16_t sectionCount = U16(image, h.coffAt + 2);
  const std::uint16_t optionalSize = U16(image, h.coffAt + 16);
  h.optionalAt = h.coffAt + 20;
  const std::uint16_t magic = U16(image, h.optionalAt);
  if (magic != 0x10B && magic != 0x20B) throw PeError("the engine image has an unknown optional header");
  h.pe32Plus = magic == 0x20B;
  h.sectionAlignment = U32(image, h.optionalAt + 32);
  h.fileAlignment = U32(image, h.optionalAt + 36);
  // What the loader accepts: powers of two, the file's alignment at most 64 KB.
  auto powerOfTwo = [](std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; };
  if (!powerOfTwo(h.fileAlignment) || h.fileAlignment > 0x10000 || !powerOfTwo(h.sectionAlignment) ||
      h.sectionAlignment < h.fileAlignment) {
    throw PeError("the engine image has impossible section alignments");
  }
  h.directoryCount = U32(image, h.optionalAt + (h.pe32Plus ? 108 : 92));
  h.directoriesAt = h.optionalAt + (h.pe32Plus ? 112 : 96);
  if (h.directoryCount > 16 || h.directoriesAt + 8 * h.directoryCount > h.optionalAt + optionalSize) {
    throw PeError("the engine image's data directories do not fit its header");
  }
  const std::size_t sectionsAt = h.optionalAt + optionalSize;
  for (std::size_t i = 0; i < sectionCount; ++i) {
    const std::size_t at = sectionsAt + i * kSectionHeaderSize;
    Section s;
    s.headerAt = at;
    (void)U32(image, at + 36);
    for (std::size_t c = 0; c < 8 && image[at + c] != 0; ++c) s.name.push_back(static_cast<char>(image[at + c]));
    s.virtualSize = U32(image, at + 8);
    s.virtualAddress = U32(image, at + 12);
    s.rawSize = U32(image, at + 16);
    s.rawPointer = U32(image, at + 20);
    s.characteristics = U32(image, at + 36);
    if (s.rawSize > 0 && (s.rawPointer > image.size() || image.size() - s.rawPointer < s.rawSize)) {
      throw PeError("the engine image's section " + s.name + " lies past its end");
    }
    // Section data never overlaps the headers, so rewriting one leaves the other.
    if (s.rawSize > 0 && s.rawPointer < sectionsAt + sectionCount * kSectionHeaderSize) {
      throw PeError("the engine image's section " + s.name + " overlaps its headers");
    }
    h.sections.push_back(s);
  }
  return h;
}

std::uint32_t Directory(std::span<const std::uint8_t> image, const Headers& h, std::size_t index, std::uint32_t* size) {
  if (index >= h.directoryCount) return 0;
  if (size != nullptr) *size = U32(image, h.directoriesAt + 8 * index + 4);
  return U32(image, h.directoriesAt + 8 * index);
}

const Section* ResourceSection(std::span<const std::uint8_t> image, const Headers& h) {
  const std::uint32_t rva = Directory(image, h, kResourceDirectory, nullptr);
  if (rva == 0) return nullptr;
  for (const Section& s : h.sections) {
    if (s.virtualAddress == rva) return &s;
  }
  throw PeError("the engine image's resource directory does not start a section");
}

// ---- Reading the tree ----

class TreeReader {
 public:
  TreeReader(std::span<const std::uint8_t> section, std::uint32_t sectionRva)
      : s_(section), rva_(sectionRva) {}

  void Read(std::vector<Resource>& out) { Level(0, 0, {}, {}, out); }

 private:
  void Level(std::uint32_t at, int depth, const ResourceId& type, const ResourceId& name, std::vector<Resource>& out) {
    if (at > s_.size() || s_.size() - at < 16) throw PeError("a resource directory lies outside the section");
    const std::size_t count = static_cast<std::size_t>(U16(s_, at + 12)) + U16(s_, at + 14);
    if (count > (s_.size() - at - 16) / 8) throw PeError("a resource directory lies outside the section");
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t entry = at + 16 + 8 * i;
      const std::uint32_t nameField = U32(s_, entry);
      const std::uint32_t target = U32(s_, entry + 4);
      const ResourceId id = IdOf(nameField);
      const bool subdirectory = (target & 0x80000000u) != 0;
      if (depth < 2) {
        if (!subdirectory) throw PeError("a resource directory is shallower than three levels");
        Level(target & 0x7FFFFFFFu, depth + 1, depth == 0 ? id : type, depth == 1 ? id : name, out);
        continue;
      }
      if (subdirectory) throw PeError("a resource directory is deeper than three levels");
      if (target > s_.size() || s_.size() - target < 16) throw PeError("a resource data entry lies outside the section");
      const std::uint32_t dataRva = U32(s_, target);
      const std::uint32_t size = U32(s_, target + 4);
      if (dataRva < rva_ || dataRva - rva_ > s_.size() || s_.size() - (dataRva - rva_) < size) {
        throw PeError("a resource's data lies outside the section");
      }
      Resource r;
      r.type = type;
      r.name = name;
      r.language = id.named ? 0 : id.id;
      r.codePage = U32(s_, target + 8);
      const auto data = s_.subspan(dataRva - rva_, size);
      r.data.assign(data.begin(), data.end());
      out.push_back(std::move(r));
    }
  }

  ResourceId IdOf(std::uint32_t field) {
    if ((field & 0x80000000u) == 0) return ResourceId::Number(static_cast<std::uint16_t>(field));
    const std::uint32_t at = field & 0x7FFFFFFFu;
    const std::uint16_t length = U16(s_, at);
    if (s_.size() - at - 2 < 2u * length) throw PeError("a resource name lies outside the section");
    std::u16string name;
    for (std::size_t i = 0; i < length; ++i) name.push_back(static_cast<char16_t>(U16(s_, at + 2 + 2 * i)));
    return ResourceId::Name(std::move(name));
  }

  std::span<const std::uint8_t> s_;
  std::uint32_t rva_;
};

// ---- Writing the tree ----

bool IdLess(const ResourceId& a, const ResourceId& b) {
  if (a.named != b.named) return a.named;  // named entries come first
  return a.named ? a.name < b.name : a.id < b.id;
}
struct IdOrder {
  bool operator()(const ResourceId& a, const ResourceId& b) const { return IdLess(a, b); }
};

std::vector<std::uint8_t> BuildSection(const std::vector<Resource>& resources, std::uint32_t sectionRva) {
  using Languages = std::map<std::uint16_t, const Resource*>;
  using Names = std::map<ResourceId, Languages, IdOrder>;
  std::map<ResourceId, Names, IdOrder> tree;
  for (const Resource& r : resources) tree[r.type][r.name][r.language] = &r;

  // Sizes first: directories, then name strings, then data entries, then data.
  std::uint32_t directories = 16 + 8 * static_cast<std::uint32_t>(tree.size());
  std::uint32_t strings = 0;
  std::uint32_t leaves = 0;
  auto stringSize = [](const ResourceId& id) { return id.named ? 2 + 2 * static_cast<std::uint32_t>(id.name.size()) : 0; };
  for (const auto& [type, names] : tree) {
    directories += 16 + 8 * static_cast<std::uint32_t>(names.size());
    strings += stringSize(type);
    for (const auto& [name, languages] : names) {
      directories += 16 + 8 * static_cast<std::uint32_t>(languages.size());
      strings += stringSize(name);
      leaves += static_cast<std::uint32_t>(languages.size());
    }
  }
  const std::uint32_t stringsAt = directories;
  const std::uint32_t entriesAt = AlignUp(stringsAt + strings, 4);
  std::uint32_t dataAt = AlignUp(entriesAt + 16 * leaves, 8);

  std::vector<std::uint8_t> out(dataAt, 0);
  std::uint32_t nextDirectory = 0, nextString = stringsAt, nextEntry = entriesAt;
  auto directory = [&](std::size_t named, std::size_t ids) {
    const std::uint32_t at = nextDirectory;
    Put16(out, at + 12, static_cast<std::uint16_t>(named));
    Put16(out, at + 14, static_cast<std::uint16_t>(ids));
    nextDirectory += 16 + 8 * static_cast<std::uint32_t>(named + ids);
    return at;
  };
  auto nameField = [&](const ResourceId& id) -> std::uint32_t {
    if (!id.named) return id.id;
    const std::uint32_t at = nextString;
    Put16(out, at, static_cast<std::uint16_t>(id.name.size()));
    for (std::size_t i = 0; i < id.name.size(); ++i) Put16(out, at + 2 + 2 * static_cast<std::uint32_t>(i), id.name[i]);
    nextString += stringSize(id);
    return at | 0x80000000u;
  };
  auto counts = [](const auto& map) {
    std::size_t named = 0;
    for (const auto& [id, value] : map) named += id.named ? 1 : 0;
    return std::pair{named, map.size() - named};
  };
  // Breadth by level keeps every directory of a level together, as resource compilers do.
  const auto [typesNamed, typesIds] = counts(tree);
  const std::uint32_t root = directory(typesNamed, typesIds);
  std::vector<std::pair<std::uint32_t, const Names*>> typeDirs;
  std::size_t i = 0;
  for (const auto& [type, names] : tree) {
    const auto [n, d] = counts(names);
    const std::uint32_t at = directory(n, d);
    Put32(out, root + 16 + 8 * static_cast<std::uint32_t>(i), nameField(type));
    Put32(out, root + 16 + 8 * static_cast<std::uint32_t>(i) + 4, at | 0x80000000u);
    typeDirs.push_back({at, &names});
    ++i;
  }
  std::vector<std::pair<std::uint32_t, const Languages*>> nameDirs;
  for (const auto& [typeAt, names] : typeDirs) {
    std::size_t j = 0;
    for (const auto& [name, languages] : *names) {
      const std::uint32_t at = directory(0, languages.size());
      Put32(out, typeAt + 16 + 8 * static_cast<std::uint32_t>(j), nameField(name));
      Put32(out, typeAt + 16 + 8 * static_cast<std::uint32_t>(j) + 4, at | 0x80000000u);
      nameDirs.push_back({at, &languages});
      ++j;
    }
  }
  for (const auto& [nameAt, languages] : nameDirs) {
    std::size_t k = 0;
    for (const auto& [language, resource] : *languages) {
      const std::uint32_t entry = nextEntry;
      nextEntry += 16;
      Put32(out, nameAt + 16 + 8 * static_cast<std::uint32_t>(k), language);
      Put32(out, nameAt + 16 + 8 * static_cast<std::uint32_t>(k) + 4, entry);
      dataAt = AlignUp(static_cast<std::uint32_t>(out.size()), 8);
      out.resize(dataAt, 0);
      Put32(out, entry, sectionRva + dataAt);
      Put32(out, entry + 4, static_cast<std::uint32_t>(resource->data.size()));
      Put32(out, entry + 8, resource->codePage);
      out.insert(out.end(), resource->data.begin(), resource->data.end());
      ++k;
    }
  }
  return out;
}

// The standard image checksum: a 16-bit folded sum of the file with the
// checksum field taken as zero, plus the file's length.
std::uint32_t ImageCheckSum(const std::vector<std::uint8_t>& image, std::size_t checkSumAt) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < image.size(); i += 2) {
    if (i == checkSumAt || i == checkSumAt + 2) continue;
    std::uint32_t word = image[i];
    if (i + 1 < image.size()) word |= static_cast<std::uint32_t>(image[i + 1]) << 8;
    sum += word;
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint32_t>(sum + image.size());
}

}  // namespace

std::vector<Resource> ReadResources(std::span<const std::uint8_t> image) {
  const Headers h = ReadHeaders(image);
  const Section* section = ResourceSection(image, h);
  std::vector<Resource> resources;
  if (section == nullptr) return resources;
  const std::uint32_t size = std::min(section->rawSize, std::max(section->virtualSize, section->rawSize));
  TreeReader(image.subspan(section->rawPointer, size), section->virtualAddress).Read(resources);
  return resources;
}

std::vector<std::uint8_t> ReplaceResources(std::span<const std::uint8_t> image, const std::vector<Resource>& resources) {
  const Headers h = ReadHeaders(image);
  const Section* found = ResourceSection(image, h);
  if (found == nullptr) throw PeError("the engine image has no resource section to replace");
  const Section rsrc = *found;
  // Another section's file data inside the resources' would be overwritten.
  for (const Section& s : h.sections) {
    if (s.headerAt == rsrc.headerAt || s.rawSize == 0) continue;
    if (s.rawPointer < rsrc.rawPointer + rsrc.rawSize && rsrc.rawPointer < s.rawPointer + s.rawSize) {
      throw PeError("the engine image's section " + s.name + " overlaps its resource section");
    }
  }
  // Sections after the resources move; only what the loader may discard can.
  for (const Section& s : h.sections) {
    if (s.virtualAddress > rsrc.virtualAddress && (s.characteristics & kDiscardable) == 0) {
      throw PeError("the engine image's resource section is followed by the section " + s.name +
                    ", which cannot move");
    }
  }
  const std::vector<std::uint8_t> content = BuildSection(resources, rsrc.virtualAddress);
  const auto contentSize = static_cast<std::uint32_t>(content.size());
  const std::uint32_t rawSize = AlignUp(contentSize, h.fileAlignment);
  const std::uint32_t oldRawEnd = rsrc.rawPointer + rsrc.rawSize;
  const std::int64_t rawDelta = static_cast<std::int64_t>(rawSize) - rsrc.rawSize;
  // Following sections keep their place in memory unless the resources reach them.
  std::uint32_t nextVa = 0xFFFFFFFFu;
  for (const Section& s : h.sections) {
    if (s.virtualAddress > rsrc.virtualAddress) nextVa = std::min(nextVa, s.virtualAddress);
  }
  const std::uint32_t newEnd = AlignUp(rsrc.virtualAddress + contentSize, h.sectionAlignment);
  const std::uint32_t vaDelta = nextVa != 0xFFFFFFFFu && newEnd > nextVa ? newEnd - nextVa : 0;

  std::vector<std::uint8_t> out(image.begin(), image.begin() + rsrc.rawPointer);
  out.insert(out.end(), content.begin(), content.end());
  out.resize(rsrc.rawPointer + rawSize, 0);
  out.insert(out.end(), image.begin() + oldRawEnd, image.end());

  auto movedRaw = [&](std::uint32_t pointer) { return static_cast<std::uint32_t>(pointer + rawDelta); };
  std::uint32_t imageEnd = 0;
  for (const Section& s : h.sections) {
    Section n = s;
    if (s.headerAt == rsrc.headerAt) {
      n.virtualSize = contentSize;
      n.rawSize = rawSize;
    } else if (s.virtualAddress > rsrc.virtualAddress) {
      n.virtualAddress += vaDelta;
      if (s.rawPointer >= oldRawEnd) n.rawPointer = movedRaw(s.rawPointer);
    }
    Put32(out, s.headerAt + 8, n.virtualSize);
    Put32(out, s.headerAt + 12, n.virtualAddress);
    Put32(out, s.headerAt + 16, n.rawSize);
    Put32(out, s.headerAt + 20, n.rawPointer);
    imageEnd = std::max(imageEnd, n.virtualAddress + std::max(n.virtualSize, n.rawSize));
  }
  // Data directories that point into moved sections follow them.
  for (std::size_t d = 0; d < h.directoryCount; ++d) {
    std::uint32_t size = 0;
    const std::uint32_t rva = Directory(image, h, d, &size);
    if (d == kResourceDirectory) {
      Put32(out, h.directoriesAt + 8 * d + 4, contentSize);
      continue;
    }
    if (rva > rsrc.virtualAddress && vaDelta != 0) Put32(out, h.directoriesAt + 8 * d, rva + vaDelta);
    // Debug entries also hold file offsets of their data.
    if (d == kDebugDirectory && rva != 0) {
      for (const Section& s : h.sections) {
        // Only entries inside the file data of a section other than the resources.
        if (s.headerAt == rsrc.headerAt || rva < s.virtualAddress || rva - s.virtualAddress >= s.rawSize) continue;
        const std::uint32_t inside = s.rawSize - (rva - s.virtualAddress);
        const std::uint32_t at = s.rawPointer + (rva - s.virtualAddress);
        const std::uint32_t newAt = s.rawPointer >= oldRawEnd ? movedRaw(at) : at;
        for (std::uint32_t e = 0; e + 28 <= std::min(size, inside) && newAt + e + 28 <= out.size(); e += 28) {
          const std::uint32_t dataRva = U32(out, newAt + e + 20);
          const std::uint32_t pointer = U32(out, newAt + e + 24);
          if (dataRva > rsrc.virtualAddress && vaDelta != 0) Put32(out, newAt + e + 20, dataRva + vaDelta);
          if (pointer >= oldRawEnd) Put32(out, newAt + e + 24, movedRaw(pointer));
        }
      }
    }
  }
  const std::uint32_t symbols = U32(image, h.SymbolTableAt());
  if (symbols >= oldRawEnd) Put32(out, h.SymbolTableAt(), movedRaw(symbols));
  Put32(out, h.SizeOfImageAt(), AlignUp(imageEnd, h.sectionAlignment));
  if (U32(image, h.CheckSumAt()) != 0) Put32(out, h.CheckSumAt(), ImageCheckSum(out, h.CheckSumAt()));
  return out;
}

// ---- Icons ----

std::vector<IconImage> ParseIconFile(std::span<const std::uint8_t> file) {
  auto fail = [](const std::string& why) { return PeError("the icon file " + why); };
  if (file.size() < 6 || U16(file, 0) != 0 || U16(file, 2) != 1) throw fail("is not an .ico file");
  const std::size_t count = U16(file, 4);
  if (count == 0) throw fail("holds no images");
  if (count > kMaxIconImages) {
    throw fail("holds " + std::to_string(count) + " images; at most " + std::to_string(kMaxIconImages) + " are taken");
  }
  if (file.size() < 6 + 16 * count) throw fail("ends inside its image list");
  std::vector<IconImage> images;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 6 + 16 * i;
    IconImage image;
    image.width = file[at];
    image.height = file[at + 1];
    image.colourCount = file[at + 2];
    image.planes = U16(file, at + 4);
    image.bitCount = U16(file, at + 6);
    const std::uint32_t size = U32(file, at + 8);
    const std::uint32_t offset = U32(file, at + 12);
    if (size < 8 || offset > file.size() || file.size() - offset < size) {
      throw fail("has an image " + std::to_string(i + 1) + " that lies outside the file");
    }
    const auto data = file.subspan(offset, size);
    static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const bool png = std::equal(std::begin(kPng), std::end(kPng), data.begin());
    const std::uint32_t headerSize = U32(data, 0);
    if (!png && headerSize != 40 && headerSize != 108 && headerSize != 124) {
      throw fail("has an image " + std::to_string(i + 1) + " that is neither a PNG nor a bitmap");
    }
    image.data.assign(data.begin(), data.end());
    images.push_back(std::move(image));
  }
  return images;
}

namespace {

// The entry fields an .ico file and an icon group share: size, colours,
// planes, bits and the image's byte count (what follows differs).
void AppendIconEntry(std::vector<std::uint8_t>& out, const IconImage& image) {
  out.push_back(image.width);
  out.push_back(image.height);
  out.push_back(image.colourCount);
  out.push_back(0);
  Append16(out, image.planes);
  Append16(out, image.bitCount);
  Append32(out, static_cast<std::uint32_t>(image.data.size()));
}

}  // namespace

std::vector<std::uint8_t> IconFileOf(const std::vector<IconImage>& images) {
  std::vector<std::uint8_t> out;
  Append16(out, 0);
  Append16(out, 1);
  Append16(out, static_cast<std::uint16_t>(images.size()));
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (const IconImage& image : images) {
    AppendIconEntry(out, image);
    Append32(out, offset);
    offset += static_cast<std::uint32_t>(image.data.size());
  }
  for (const IconImage& image : images) out.insert(out.end(), image.data.begin(), image.data.end());
  return out;
}

std::vector<IconImage> IconGroupImages(const std::vector<Resource>& resources, const ResourceId& group) {
  std::vector<IconImage> images;
  for (const Resource& r : resources) {
    if (!(r.type == ResourceId::Number(kIconGroupType)) || !(r.name == group)) continue;
    const std::span<const std::uint8_t> d(r.data);
    if (d.size() < 6) throw PeError("an icon group is too short");
    const std::size_t count = U16(d, 4);
    if (d.size() < 6 + 14 * count) throw PeError("an icon group is too short");
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = 6 + 14 * i;
      IconImage image{d[at], d[at + 1], d[at + 2], U16(d, at + 4), U16(d, at + 6), {}};
      const std::uint16_t id = U16(d, at + 12);
      for (const Resource& icon : resources) {
        if (icon.type == ResourceId::Number(kIconType) && icon.name == ResourceId::Number(id)) {
          image.data = icon.data;
          break;
        }
      }
      images.push_back(std::move(image));
    }
    break;  // the first language
  }
  return images;
}

void SetIconGroup(std::vector<Resource>& resources, const ResourceId& group, const std::vector<IconImage>& images) {
  // The icons the old group used, unless another group shares them.
  std::set<std::uint16_t> ownIcons, sharedIcons;
  std::uint16_t language = 0;
  bool hadGroup = false;
  for (const Resource& r : resources) {
    if (!(r.type == ResourceId::Number(kIconGroupType))) continue;
    const bool mine = r.name == group;
    if (mine && !hadGroup) language = r.language, hadGroup = true;
    const std::span<const std::uint8_t> d(r.data);
    const std::size_t count = d.size() >= 6 ? U16(d, 4) : 0;
    for (std::size_t i = 0; i < count && 6 + 14 * (i + 1) <= d.size(); ++i) {
      (mine ? ownIcons : sharedIcons).insert(U16(d, 6 + 14 * i + 12));
    }
  }
  std::erase_if(resources, [&](const Resource& r) {
    if (r.type == ResourceId::Number(kIconGroupType) && r.name == group) return true;
    return r.type == ResourceId::Number(kIconType) && !r.name.named && ownIcons.contains(r.name.id) &&
           !sharedIcons.contains(r.name.id);
  });
  std::set<std::uint16_t> taken;
  for (const Resource& r : resources) {
    if (r.type == ResourceId::Number(kIconType) && !r.name.named) taken.insert(r.name.id);
  }
  if (taken.size() + images.size() > 65535) throw PeError("the image has no room for more icons");
  std::vector<std::uint8_t> groupData;
  Append16(groupData, 0);
  Append16(groupData, 1);
  Append16(groupData, static_cast<std::uint16_t>(images.size()));
  std::uint16_t next = 1;
  for (const IconImage& image : images) {
    while (taken.contains(next)) ++next;
    taken.insert(next);
    AppendIconEntry(groupData, image);
    Append16(groupData, next);
    resources.push_back({ResourceId::Number(kIconType), ResourceId::Number(next), language, 0, image.data});
  }
  resources.push_back({ResourceId::Number(kIconGroupType), group, language, 0, std::move(groupData)});
}

// ---- Version details ----

bool ParseVersionNumber(std::string_view text, std::uint16_t (&out)[4]) {
  std::uint16_t parts[4] = {0, 0, 0, 0};
  std::size_t count = 0;
  while (true) {
    if (count == 4) return false;
    const std::size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    if (part.empty() || part.size() > 5) return false;
    std::uint32_t value = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (value > 65535) return false;
    parts[count++] = static_cast<std::uint16_t>(value);
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  std::copy(std::begin(parts), std::end(parts), out);
  return true;
}

std::string VersionNumberText(const std::uint16_t (&parts)[4]) {
  return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]) + "." +
         std::to_string(parts[3]);
}

std::u16string Utf16(std::string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::uint32_t code = c;
    std::size_t length = 1;
    auto continuation = [&](std::size_t k) {
      return i + k < text.size() && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    };
    if (c >= 0xC2 && c <= 0xDF && continuation(1)) {
      code = (c & 0x1F) << 6 | (text[i + 1] & 0x3F), length = 2;
    } else if (c >= 0xE0 && c <= 0xEF && continuation(1) && continuation(2)) {
      code = (c & 0x0F) << 12 | (text[i + 1] & 0x3F) << 6 | (text[i + 2] & 0x3F), length = 3;
      if (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF)) code = c, length = 1;
    } else if (c >= 0xF0 && c <= 0xF4 && continuation(1) && continuation(2) && continuation(3)) {
      code = (c & 0x07) << 18 | (text[i + 1] & 0x3F) << 12 | (text[i + 2] & 0x3F) << 6 | (text[i + 3] & 0x3F);
      length = 4;
      if (code < 0x10000 || code > 0x10FFFF) code = c, length = 1;
    }
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
    i += length;
  }
  return out;
}

std::string Utf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t code = text[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | code >> 6));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | code >> 12));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | code >> 18));
      out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return out;
}

namespace {

// One block of a version resource: length, value length, type, key, value, children.
void Pad4(std::vector<std::uint8_t>& b) {
  while (b.size() % 4) b.push_back(0);
}

std::vector<std::uint8_t> Block(std::u16string_view key, std::uint16_t type, std::span<const std::uint8_t> value,
                                std::uint16_t valueLength, const std::vector<std::vector<std::uint8_t>>& children) {
  std::vector<std::uint8_t> b;
  Append16(b, 0);
  Append16(b, valueLength);
  Append16(b, type);
  for (char16_t c : key) Append16(b, c);
  Append16(b, 0);
  Pad4(b);
  b.insert(b.end(), value.begin(), value.end());
  for (const auto& child : children) {
    Pad4(b);
    b.insert(b.end(), child.begin(), child.end());
  }
  if (b.size() > 0xFFFF) throw PeError("the version details are too long");
  Put16(b, 0, static_cast<std::uint16_t>(b.size()));
  return b;
}

std::vector<std::uint8_t> TextValue(const std::u16string& text) {
  std::vector<std::uint8_t> v;
  for (char16_t c : text) Append16(v, c);
  Append16(v, 0);
  return v;
}

}  // namespace

std::vector<std::uint8_t> BuildVersionResource(const VersionDetails& details) {
  std::vector<std::uint8_t> fixed;
  Append32(fixed, 0xFEEF04BD);
  Append32(fixed, 0x00010000);
  Append32(fixed, static_cast<std::uint32_t>(details.fileVersion[0]) << 16 | details.fileVersion[1]);
  Append32(fixed, static_cast<std::uint32_t>(details.fileVersion[2]) << 16 | details.fileVersion[3]);
  Append32(fixed, static_cast<std::uint32_t>(details.productVersion[0]) << 16 | details.productVersion[1]);
  Append32(fixed, static_cast<std::uint32_t>(details.productVersion[2]) << 16 | details.productVersion[3]);
  Append32(fixed, 0x3F);        // file flags mask
  Append32(fixed, 0);           // file flags
  Append32(fixed, 0x00040004);  // NT, 32-bit Windows
  Append32(fixed, 1);           // an application
  Append32(fixed, 0);
  Append32(fixed, 0);
  Append32(fixed, 0);

  std::vector<std::vector<std::uint8_t>> strings;
  for (const auto& [key, value] : details.strings) {
    const std::u16string text = Utf16(value);
    const auto bytes = TextValue(text);
    strings.push_back(Block(Utf16(key), 1, bytes, static_cast<std::uint16_t>(text.size() + 1), {}));
  }
  const auto table = Block(u"040904B0", 1, {}, 0, strings);
  const auto stringInfo = Block(u"StringFileInfo", 1, {}, 0, {table});
  std::vector<std::uint8_t> translation;
  Append16(translation, 0x0409);
  Append16(translation, 0x04B0);
  const auto var = Block(u"Translation", 0, translation, 4, {});
  const auto varInfo = Block(u"VarFileInfo", 1, {}, 0, {var});
  return Block(u"VS_VERSION_INFO", 0, fixed, static_cast<std::uint16_t>(fixed.size()), {stringInfo, varInfo});
}

namespace {

struct ParsedBlock {
  std::u16string key;
  std::span<const std::uint8_t> value;
  std::uint16_t valueLength = 0;
  std::uint16_t type = 0;
  std::vector<ParsedBlock> children;
};

ParsedBlock ParseBlock(std::span<const std::uint8_t> data, int depth) {
  if (depth > 4) throw PeError("the version resource nests too deep");
  ParsedBlock block;
  const std::uint16_t length = U16(data, 0);
  if (length < 6 || length > data.size()) throw PeError("a version block does not fit");
  data = data.first(length);
  block.valueLength = U16(data, 2);
  block.type = U16(data, 4);
  std::size_t at = 6;
  for (;; at += 2) {
    const std::uint16_t c = U16(data, at);
    if (c == 0) break;
    block.key.push_back(static_cast<char16_t>(c));
  }
  at = (at + 2 + 3) / 4 * 4;
  const std::size_t valueBytes = block.type == 1 ? 2u * block.valueLength : block.valueLength;
  if (at > data.size() || data.size() - at < valueBytes) throw PeError("a version value does not fit");
  block.value = data.subspan(at, valueBytes);
  at = (at + valueBytes + 3) / 4 * 4;
  while (at + 6 <= data.size()) {
    block.children.push_back(ParseBlock(data.subspan(at), depth + 1));
    at = (at + U16(data, at) + 3) / 4 * 4;
  }
  return block;
}

}  // namespace

VersionDetails ParseVersionResource(std::span<const std::uint8_t> data) {
  const ParsedBlock root = ParseBlock(data, 0);
  if (root.key != u"VS_VERSION_INFO" || root.value.size() < 52 || U32(root.value, 0) != 0xFEEF04BD) {
    throw PeError("the version resource has no fixed part");
  }
  VersionDetails details;
  const std::uint32_t words[4] = {U32(root.value, 8), U32(root.value, 12), U32(root.value, 16), U32(root.value, 20)};
  details.fileVersion[0] = static_cast<std::uint16_t>(words[0] >> 16);
  details.fileVersion[1] = static_cast<std::uint16_t>(words[0]);
  details.fileVersion[2] = static_cast<std::uint16_t>(words[1] >> 16);
  details.fileVersion[3] = static_cast<std::uint16_t>(words[1]);
  details.productVersion[0] = static_cast<std::uint16_t>(words[2] >> 16);
  details.productVersion[1] = static_cast<std::uint16_t>(words[2]);
  details.productVersion[2] = static_cast<std::uint16_t>(words[3] >> 16);
  details.productVersion[3] = static_cast<std::uint16_t>(words[3]);
  for (const ParsedBlock& info : root.children) {
    if (info.key != u"StringFileInfo") continue;
    for (const ParsedBlock& table : info.children) {
      for (const ParsedBlock& entry : table.children) {
        std::u16string text;
        for (std::size_t i = 0; i + 1 < entry.value.size(); i += 2) {
          const auto c = static_cast<char16_t>(entry.value[i] | entry.value[i + 1] << 8);
          if (c == 0) break;
          text.push_back(c);
        }
        details.strings.emplace_back(Utf8(entry.key), Utf8(text));
      }
      break;  // the first table
    }
  }
  return details;
}

void SetVersion(std::vector<Resource>& resources, const VersionDetails& details) {
  std::erase_if(resources, [](const Resource& r) { return r.type == ResourceId::Number(kVersionType); });
  resources.push_back(
      {ResourceId::Number(kVersionType), ResourceId::Number(1), 0x0409, 0, BuildVersionResource(details)});
}

}  // namespace vorlane::pack::pe
