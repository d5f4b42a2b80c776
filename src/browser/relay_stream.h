// The relay stream: what the relay tool qRelay.exe sends setup over an
// inherited pipe while it runs a command. The stream is a run of chunks,
// each a 4-byte little-endian count and that many bytes of the command's
// output; a count of 0 ends it. The relay tool sends one chunk per line.
//
// Portable, because the bytes come from another program and are fuzzed; the
// pipes and processes are in win/tool_runner.h and tools/relay/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Where the reader takes its bytes from.
class CByteSource {
 public:
  virtual ~CByteSource() = default;
  // Reads up to `capacity` bytes into `buffer`; the number read, 0 when the
  // source has ended or failed.
  virtual size_t Read(void* buffer, size_t capacity) = 0;
};

// The largest count a reader takes. The relay tool's chunks are lines of at
// most a kilobyte; a count beyond this comes from a broken or forged
// stream, and reading it would take memory and time without bound.
constexpr uint32_t kRelayChunkLimit = 1u << 20;

// How a stream ended.
enum RelayStreamEnd {
  RelayEnded,    // the final count of 0 arrived
  RelayNoCount,  // not even a first count arrived
  RelayCut,      // the source ended before the final count
  RelayRefused,  // a count above kRelayChunkLimit; nothing of it was read
};

// Reads chunks from `source` until the final count, the source's end or a
// refused count, and appends each chunk's text, cleaned as CollapseSpaces
// does, to `output`. Text that arrived stays in `output` whatever the end.
[[nodiscard]] RelayStreamEnd ReadRelayStream(CByteSource* source, std::string* output);

// Cleans one chunk's text: each run of spaces becomes one space, and the
// text ends at its first zero byte. Every other byte is kept.
std::string CollapseSpaces(const char* chunk, size_t length);

// Cleans a chunk that arrives in pieces; one object per chunk, because
// runs of spaces are not joined across chunks.
class CSpaceCollapser {
 public:
  // Appends the cleaned piece to `output`.
  void Feed(const char* piece, size_t length, std::string* output);

 private:
  bool lastWasSpace_ = false;
  bool ended_ = false;  // a zero byte was seen: the rest is not text
};

// The relay tool's side: one chunk for `length` bytes of `text` (`length`
// of 0 is the final chunk).
void AppendRelayChunk(const char* text, uint32_t length, std::string* stream);

// The most bytes the relay tool puts into one chunk: a longer line goes out
// in pieces of this size.
constexpr size_t kRelayLineBytes = 1024;

// Cuts a command's output into the relay tool's chunks: each line with its
// line end, a line longer than kRelayLineBytes in pieces of that size.
class CRelayLineSplitter {
 public:
  // Adds output; every chunk now complete goes to `chunks`.
  void Feed(const char* data, size_t length, std::vector<std::string>* chunks);
  // The output ended: what is left goes out as the last chunk.
  void Finish(std::vector<std::string>* chunks);

 private:
  std::string pending_;
};

// The relay tool's command line, "PROGRAM -h HANDLE COMMAND...".
struct RelayArguments {
  uint32_t handle = 0;               // the inherited handle's value
  const wchar_t* command = nullptr;  // the rest of the line, unchanged
};

// Reads the relay tool's own command line: the program name (quoted or not,
// as the platform splits a command line), "-h", the handle as a decimal
// number (handles are small positive values), and a command that is not
// empty. False for anything else.
[[nodiscard]] bool ParseRelayArguments(const wchar_t* commandLine, RelayArguments* out);
