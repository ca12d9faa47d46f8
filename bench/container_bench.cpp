// Extraction through TOxaExeAppender against a plain zlib inflate loop over
// the same stored bytes, and the reader's memory while it extracts items of
// different sizes (which must not grow with the item).
//
// Prints both throughputs, their ratio, and for each item size the peak heap
// growth sampled after every 4096-byte block plus the peak resident growth.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/payload/container.h"

namespace {

using vorlane::ByteSink;
using vorlane::ByteSource;
using vorlane::TOxaExeAppender;

constexpr std::size_t kMiB = 1u << 20;

// Text-like data that zlib shrinks about fourfold, made without holding it whole.
class TextSource final : public ByteSource {
 public:
  explicit TextSource(std::uint64_t size) : size_(size) {}
  std::uint64_t Size() override { return size_; }
  std::uint64_t Position() override { return position_; }
  // Moves only the counter that bounds Read. The generator and the pending word stay as they are,
  // so bytes read after a seek carry on the sequence instead of repeating what stood at that
  // offset.
  void Seek(std::uint64_t position) override { position_ = position; }
  // Hands out generated words byte by byte. The unused tail of a word waits in pending_ for the
  // next call, so the text does not depend on the block sizes asked for. A count below size means
  // the end was reached, and 0 that nothing was left.
  std::size_t Read(void* buffer, std::size_t size) override {
    static const char* const kWords[] = {"movie ", "frame ", "window ", "sound ", "the ", "of ", "player ",
                                         "shape ", "click ", "docked ", "edge ", "tray\n"};
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size && position_ < size_) {
      if (pending_.empty()) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        pending_ = kWords[state_ % 12];
        // With state_ at 14, word 14 % 12 = 2 is "window " and 14 % 7 = 0 adds the number, giving
        // "window 14".
        if (state_ % 7 == 0) pending_ += std::to_string(state_ % 1000);
      }
      out[done++] = pending_.front();
      pending_.erase(0, 1);
      ++position_;
    }
    return done;
  }

 private:
  std::uint64_t size_;
  std::uint64_t position_ = 0;
  // Must not be zero: the shifts and xors would keep it zero, and the text would be "movie 0" over
  // and over.
  std::uint32_t state_ = 2463534242u;
  std::string pending_;
};

class CountingSink final : public ByteSink {
 public:
  void Write(const void* data, std::size_t size) override {
    count += size;
    // An empty write has no last byte, and size - 1 would wrap around.
    if (size > 0) last = static_cast<const std::uint8_t*>(data)[size - 1];
  }
  std::uint64_t count = 0;
  std::uint8_t last = 0;
};

// Serves one in-memory file; the reader never creates files here.
class OneFileSystem final : public vorlane::ContainerFileSystem {
 public:
  // Keeps a reference only, so the bytes must outlive this object.
  explicit OneFileSystem(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  std::unique_ptr<ByteSource> OpenForReading(const std::string&) override {
    return std::make_unique<vorlane::SpanSource>(bytes_);
  }
  std::unique_ptr<vorlane::OutputFile> CreateOutput(const std::string& path) override {
    throw vorlane::PayloadError("no files here: " + path);
  }
  std::string CurrentExecutablePath() override { return "bench.exe"; }

 private:
  const std::vector<std::uint8_t>& bytes_;
};

struct Payload {
  std::vector<std::uint8_t> file;
  std::size_t storedAt = 0;
  std::size_t storedSize = 0;
  std::uint64_t itemSize = 0;
};

// Builds the file on first use and keeps it for later calls with the same size. Callers ask for it
// before they start measuring, so compression is not counted. The returned reference stays valid
// when other sizes are added, as std::map does not move its elements.
const Payload& PayloadOf(std::size_t itemMiB) {
  static std::map<std::size_t, Payload> cache;
  Payload& payload = cache[itemMiB];
  if (payload.file.empty()) {
    vorlane::MemoryStream out;
    std::vector<std::uint8_t> image(4096, 0x90);
    out.Write(image.data(), image.size());
    vorlane::container::SessionWriter writer(out);
    TextSource data(itemMiB * kMiB);
    vorlane::container::ItemHeader header;
    header.fileName = "movie.swf";
    header.tag = "Main Flash Movie";
    writer.AddItem(header, data);
    // Taken before Finish, so that whatever Finish writes is left out of storedSize.
    const std::uint64_t end = out.Position();
    writer.Finish("DurOdavi");
    payload.storedAt = image.size() + vorlane::container::kItemHeaderSize;
    payload.storedSize = static_cast<std::size_t>(end) - payload.storedAt;
    payload.itemSize = itemMiB * kMiB;
    // Filled last: a non-empty file marks the entry as complete, so a build that throws is started
    // again on the next call.
    payload.file = std::move(out.Bytes());
  }
  return payload;
}

// Makes a new reader for each call and points the item at a counting sink, so no output file is
// needed. The result is the number of bytes the sink received, which callers compare with
// itemSize.
std::uint64_t ExtractOnce(const Payload& payload, const TOxaExeAppender::ProgressEvent& onBlock = {}) {
  OneFileSystem files(payload.file);
  TOxaExeAppender reader(files);
  CountingSink sink;
  reader.OnExtractFile = [&](TOxaExeAppender& sender, std::string&, std::string&, bool&) {
    sender.ExtractStream = &sink;
  };
  reader.OnProgressFile = onBlock;
  reader.Extract("DurOdavi");
  return sink.count;
}

// Gives zlib the whole stored item as one input and overwrites the same 64 KiB of output each
// round, only adding up the sizes.
std::uint64_t PlainInflate(const Payload& payload) {
  z_stream stream{};
  inflateInit(&stream);
  stream.next_in = const_cast<Bytef*>(payload.file.data() + payload.storedAt);
  stream.avail_in = static_cast<uInt>(payload.storedSize);
  static std::uint8_t buffer[65536];
  std::uint64_t total = 0;
  int result = Z_OK;
  // Z_STREAM_END ends the loop normally. Input that stops early ends it too, since inflate returns
  // Z_BUF_ERROR once it can make no progress. The state is freed before the throw below.
  while (result == Z_OK) {
    stream.next_out = buffer;
    stream.avail_out = sizeof buffer;
    result = inflate(&stream, Z_NO_FLUSH);
    total += sizeof buffer - stream.avail_out;
  }
  inflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("plain inflate failed");
  return total;
}

void BM_ReaderExtract(benchmark::State& state) {
  const Payload& payload = PayloadOf(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    if (ExtractOnce(payload) != payload.itemSize) state.SkipWithError("short extraction");
  }
  // Counts inflated bytes, not stored ones, as BM_PlainInflate does, so the two rates compare
  // directly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload.itemSize));
}

void BM_PlainInflate(benchmark::State& state) {
  const Payload& payload = PayloadOf(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    if (PlainInflate(payload) != payload.itemSize) state.SkipWithError("short inflate");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload.itemSize));
}

BENCHMARK(BM_ReaderExtract)->Arg(64)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlainInflate)->Arg(64)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps the real time per iteration of each benchmark by name.
class RecordingReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string name = run.benchmark_name();
      // Aggregates such as mean or median are passed over. The name is cut at the first slash, so
      // "BM_ReaderExtract/64/..." is kept as "BM_ReaderExtract"; with repetitions the last run
      // wins. The time is in the benchmark's own unit, so main relies on both being registered
      // with kMillisecond.
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        milliseconds[name.substr(0, name.find('/'))] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> milliseconds;
};

// The field is given with its colon and must start the line. For "VmRSS:   1234 kB", stol skips
// the blanks and stops after the digits, giving 1234. A field that is not found gives -1.
long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  }
  return -1;
}

void ReportMemory(std::size_t itemMiB) {
  // Fetched before the first readings, so the payload's own memory belongs to the baseline and not
  // to the growth.
  const Payload& payload = PayloadOf(itemMiB);
  const std::size_t before = mallinfo2().uordblks;
  // Starting from the baseline keeps peak - before from wrapping below zero when no sample is
  // higher.
  std::size_t peak = before;
  // Resets the resident high-water mark (Linux), so VmHWM covers only the extraction.
  std::ofstream("/proc/self/clear_refs") << "5";
  const long rssBefore = StatusKiB("VmRSS:");
  const std::uint64_t extracted = ExtractOnce(payload, [&](TOxaExeAppender&, const std::string&, int, bool&) {
    peak = std::max(peak, mallinfo2().uordblks);
  });
  const long hwm = StatusKiB("VmHWM:");
  std::printf("item %3zu MiB (stored %6.2f MiB): extracted %llu bytes, peak heap growth %zu bytes, peak resident growth %ld KiB\n",
              itemMiB, payload.storedSize / double(kMiB), static_cast<unsigned long long>(extracted), peak - before,
              hwm - rssBefore);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double reader = reporter.milliseconds["BM_ReaderExtract"];
  const double plain = reporter.milliseconds["BM_PlainInflate"];
  // A benchmark left out by a filter has no entry, and operator[] then gives 0, so the ratio is
  // skipped.
  if (reader > 0 && plain > 0) {
    // The 64 is the item size in MiB and must match the Arg(64) of both benchmarks. At 400 ms the
    // rate is 64 / 0.4 = 160 MiB/s.
    std::printf("\nreader %.1f MiB/s, plain inflate %.1f MiB/s, reader time / plain time = %.3f\n", 64 / (reader / 1e3),
                64 / (plain / 1e3), reader / plain);
  }
  std::printf("\n");
  // The second item is four times the first, so memory that grew with the item would show as a
  // clear gap between the two lines.
  for (const std::size_t size : {16u, 64u}) ReportMemory(size);
  benchmark::Shutdown();
  return 0;
}
