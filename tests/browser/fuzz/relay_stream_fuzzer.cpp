// Fuzzes the relay stream reader with what a broken or hostile relay tool
// could send, and the relay tool's side with arbitrary command output.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "browser/relay_stream.h"

namespace {

class CFuzzSource : public CByteSource {
 public:
  CFuzzSource(const uint8_t* data, size_t size, size_t step) : data_(data), size_(size), step_(step) {}
  size_t Read(void* buffer, size_t capacity) override {
    const size_t n = std::min({capacity, step_, size_ - offset_});
    std::memcpy(buffer, data_ + offset_, n);
    offset_ += n;
    return n;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t step_;
  size_t offset_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses how many bytes a read delivers at most.
  const size_t step = static_cast<size_t>(data[0]) + 1;
  ++data;
  --size;

  // As a stream: never more text out than bytes in.
  CFuzzSource source(data, size, step);
  std::string output;
  (void)ReadRelayStream(&source, &output);
  if (output.size() > size) std::abort();

  // As command output: what the tool sends, the reader gets back.
  const char* text = reinterpret_cast<const char*>(data);
  CRelayLineSplitter splitter;
  std::vector<std::string> chunks;
  splitter.Feed(text, size / 2, &chunks);
  splitter.Feed(text + size / 2, size - size / 2, &chunks);
  splitter.Finish(&chunks);
  std::string stream, expected, joined;
  for (const std::string& chunk : chunks) {
    if (chunk.empty() || chunk.size() > kRelayLineBytes) std::abort();
    AppendRelayChunk(chunk.data(), static_cast<uint32_t>(chunk.size()), &stream);
    expected += CollapseSpaces(chunk.data(), chunk.size());
    joined += chunk;
  }
  if (joined != std::string(text, size)) std::abort();
  AppendRelayChunk(nullptr, 0, &stream);
  CFuzzSource framed(reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), step);
  std::string received;
  if (ReadRelayStream(&framed, &received) != RelayEnded || received != expected) std::abort();

  // As the tool's own command line.
  std::wstring line(data, data + size);
  std::replace(line.begin(), line.end(), L'\0', L' ');
  RelayArguments arguments;
  if (ParseRelayArguments(line.c_str(), &arguments)) {
    const wchar_t* end = line.c_str() + line.size();
    if (arguments.command < line.c_str() || arguments.command >= end || !*arguments.command) {
      std::abort();
    }
  }
  return 0;
}
