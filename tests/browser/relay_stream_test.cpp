/*
 * Tests the relay stream: each chunk is framed by a 4-byte little-endian count, a count of 0 ends
 * the stream, and the reader collapses space runs within each chunk. The tests also cover a size
 * limit the reader checks before reading a chunk's text, a splitter that cuts command output into
 * line chunks of at most 1024 bytes, and parsing of the relay tool's command line. CMemorySource
 * hands the reader a few bytes per Read, so counts and text arrive split across reads. The
 * round-trip test runs splitter, AppendRelayChunk and ReadRelayStream in turn.
 */
#include "browser/relay_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Hands out its bytes at most `step` at a time, as a pipe may.
class CMemorySource : public CByteSource {
 public:
  CMemorySource(std::string bytes, size_t step) : bytes_(std::move(bytes)), step_(step) {}
  // Hands out the smallest of capacity, step and the bytes left, and 0 once all are used. With 10
  // bytes, step 3 and offset 9, a Read returns 1 byte.
  size_t Read(void* buffer, size_t capacity) override {
    const size_t n = std::min({capacity, step_, bytes_.size() - offset_});
    std::memcpy(buffer, bytes_.data() + offset_, n);
    offset_ += n;
    return n;
  }
  // Shows how many bytes the reader asked for, so a test can prove that a refused chunk's text was
  // never taken.
  size_t Offset() const { return offset_; }

 private:
  std::string bytes_;
  size_t step_;
  // Never passes bytes_.size(), because each Read is capped by the bytes that remain.
  size_t offset_ = 0;
};

// Frames `text` as a single relay chunk.
std::string Chunk(const std::string& text) {
  std::string stream;
  AppendRelayChunk(text.data(), static_cast<uint32_t>(text.size()), &stream);
  return stream;
}

// Empty text frames to a bare zero count, the stream's end mark.
const std::string kEnd = Chunk("");

TEST(RelayStream, ChunksAreFramedByALittleEndianCount) {
  // The count 3 comes low byte first, then the text, 7 bytes in all.
  EXPECT_EQ(std::string("\x03\x00\x00\x00" "abc", 7), Chunk("abc"));
  EXPECT_EQ(std::string(4, '\0'), kEnd);
  std::string stream;
  // Every byte of the count 0x010203 differs, so the byte order shows: 03 02 01 00.
  const std::string big(0x010203, 'x');
  AppendRelayChunk(big.data(), static_cast<uint32_t>(big.size()), &stream);
  EXPECT_EQ(std::string("\x03\x02\x01\x00", 4), stream.substr(0, 4));
  EXPECT_EQ(big.size() + 4, stream.size());
}

// Only runs of ' ' shrink to one space. Tabs and other bytes stay, and the text ends at the first
// zero byte: "ab  c\0d  e" gives "ab c".
TEST(RelayStream, SpacesCollapseWithinAChunk) {
  const struct {
    const char* what;
    std::string chunk;
    std::string cleaned;
  } cases[] = {
      {"four spaces between words", "VOWSSROOT    CT,C,C\r\n", "VOWSSROOT CT,C,C\r\n"},
      {"leading and trailing runs", "   a  ", " a "},
      {"tabs and other bytes stay", "a\t\t b\x01\x80\xFF", "a\t\t b\x01\x80\xFF"},
      {"a zero byte ends the text", std::string("ab  c\0d  e", 10), "ab c"},
      {"nothing", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The explicit size lets the embedded zero reach CollapseSpaces.
    EXPECT_EQ(c.cleaned, CollapseSpaces(c.chunk.data(), c.chunk.size()));
  }
}

// RelayNoCount means the input ended before a whole first count. RelayCut means a later count or
// text was incomplete, and text read before the cut is kept ("cut" from a 9-byte chunk cut after 3
// bytes). RelayEnded means a zero count was read, after which nothing more is read.
TEST(RelayStream, TheReaderEndsWhereTheStreamSays) {
  const struct {
    const char* what;
    std::string stream;
    RelayStreamEnd end;
    std::string output;
  } cases[] = {
      {"lines, then the end", Chunk("one  two\n") + Chunk("three\n") + kEnd, RelayEnded,
       "one two\nthree\n"},
      {"a first count of 0", kEnd + Chunk("never read"), RelayEnded, ""},
      {"runs are not joined across chunks", Chunk("a ") + Chunk(" b") + kEnd, RelayEnded,
       "a  b"},
      {"nothing at all", "", RelayNoCount, ""},
      {"half a count", std::string("\x05\x00", 2), RelayNoCount, ""},
      {"no final count", Chunk("line\n"), RelayCut, "line\n"},
      {"half a final count", Chunk("line\n") + std::string(3, '\0'), RelayCut, "line\n"},
      {"a chunk cut short", Chunk("whole\n") + Chunk("cut short").substr(0, 7), RelayCut,
       "whole\ncut"},
  };
  for (const auto& c : cases) {
    // Steps of 1 and 3 split the 4-byte counts across reads; 4096 takes everything at once.
    for (size_t step : {size_t{1}, size_t{3}, size_t{4096}}) {
      SCOPED_TRACE(std::string(c.what) + ", read " + std::to_string(step) + " at a time");
      CMemorySource source(c.stream, step);
      // The "before:" prefix proves the reader appends to `output` and never clears it.
      std::string output = "before:";
      EXPECT_EQ(c.end, ReadRelayStream(&source, &output));
      EXPECT_EQ("before:" + c.output, output);
    }
  }
}

// One byte over kRelayChunkLimit is refused after only its 4 count bytes. In the third case 5 + 4
// bytes frame the line, 4 more bytes give the refused count, and "rest" is never read.
TEST(RelayStream, ACountAboveTheLimitIsRefusedBeforeItsTextIsRead) {
  // Exactly kRelayChunkLimit bytes is accepted and consumes 4 + limit + 4, the last 4 being the
  // end count.
  const std::string atLimit(kRelayChunkLimit, 'x');
  const struct {
    const char* what;
    std::string stream;
    RelayStreamEnd end;
    size_t appended;
    size_t consumed;  // bytes taken from the source
  } cases[] = {
      {"a count at the limit", Chunk(atLimit) + kEnd, RelayEnded, kRelayChunkLimit,
       4 + kRelayChunkLimit + 4},
      {"one byte more", Chunk(atLimit + "y") + kEnd, RelayRefused, 0, 4},
      {"the largest count after a line", Chunk("line\n") + std::string(4, '\xFF') + "rest",
       RelayRefused, 5, 4 + 5 + 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CMemorySource source(c.stream, 4096);
    std::string output;
    EXPECT_EQ(c.end, ReadRelayStream(&source, &output));
    EXPECT_EQ(c.appended, output.size());
    EXPECT_EQ(c.consumed, source.Offset());
  }
}

// Feed buffers the pieces and emits each line through its '\n', keeping "\r\n". Lines over 1024
// bytes go in 1024-byte pieces, and Finish emits any unterminated rest. The 2501-byte line gives
// 1024, 1024 and 453 bytes, while 1023 bytes plus '\n' is exactly 1024 and stays whole.
TEST(RelayStream, TheRelayToolCutsOutputIntoLines) {
  const std::string longLine(2500, 'L');
  const struct {
    const char* what;
    std::vector<std::string> pieces;  // as the command's output arrives
    std::vector<std::string> chunks;
  } cases[] = {
      {"lines with either line end", {"first\r\nsecond\nthird"}, {"first\r\n", "second\n", "third"}},
      {"a line arriving in pieces", {"spl", "it li", "ne\nnext\n"}, {"split line\n", "next\n"}},
      {"a long line goes in pieces",
       {longLine + "\n"},
       {longLine.substr(0, 1024), longLine.substr(1024, 1024), longLine.substr(2048) + "\n"}},
      {"a line of exactly the most bytes", {std::string(1023, 'x') + "\n"},
       {std::string(1023, 'x') + "\n"}},
      {"empty lines are chunks too", {"\n\n"}, {"\n", "\n"}},
      {"no output", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CRelayLineSplitter splitter;
    std::vector<std::string> chunks;
    for (const std::string& piece : c.pieces) splitter.Feed(piece.data(), piece.size(), &chunks);
    splitter.Finish(&chunks);
    EXPECT_EQ(c.chunks, chunks);
    // An empty chunk would be framed as a zero count and end the stream early.
    for (const std::string& chunk : chunks) EXPECT_FALSE(chunk.empty());  // 0 would end the stream
  }
}

// The 3001-byte "z" line splits into 1024, 1024 and 953 bytes, and a step of 700 puts counts
// mid-read. The space runs sit inside single lines, so collapsing per chunk gives the same result
// as collapsing the whole text.
TEST(RelayStream, WhatTheToolSendsTheReaderGetsBack) {
  const std::string output = "Certificate Nickname    Trust\r\n\r\nVOWSSROOT    CT,C,C\r\n" +
                             std::string(3000, 'z') + "\ntail";
  CRelayLineSplitter splitter;
  std::vector<std::string> chunks;
  splitter.Feed(output.data(), output.size(), &chunks);
  splitter.Finish(&chunks);
  std::string stream;
  for (const std::string& chunk : chunks) {
    AppendRelayChunk(chunk.data(), static_cast<uint32_t>(chunk.size()), &stream);
  }
  // Without the end count the reader would return RelayCut.
  stream += kEnd;
  CMemorySource source(stream, 700);
  std::string received;
  ASSERT_EQ(RelayEnded, ReadRelayStream(&source, &received));
  EXPECT_EQ("Certificate Nickname Trust\r\n\r\nVOWSSROOT CT,C,C\r\n" + std::string(3000, 'z') +
                "\ntail",
            received);
}

// The line must hold a program name, quoted or not, then exactly "-h", whitespace, a decimal
// handle that fits in 32 bits (4294967295 passes, 4294967296 fails), whitespace, and a non-empty
// command. The command is kept verbatim, inner space runs included.
TEST(RelayStream, TheToolsCommandLineIsReadAsSetupFormatsIt) {
  const struct {
    const wchar_t* line;
    bool valid;
    uint32_t handle;
    const wchar_t* command;
  } cases[] = {
      {L".\\qRelay.exe -h 124 certutil.exe -L -d \"sql:C:\\p\"", true, 124,
       L"certutil.exe -L -d \"sql:C:\\p\""},
      {L"\"C:\\Cert To Reg\\qRelay.exe\" -h 8 cmd  /c  echo", true, 8, L"cmd  /c  echo"},
      {L"qRelay.exe\t-h\t4294967295\tx", true, 4294967295u, L"x"},
      {L"qRelay.exe -h 4294967296 x", false, 0, nullptr},
      {L"qRelay.exe -h -4 x", false, 0, nullptr},
      {L"qRelay.exe -h 12", false, 0, nullptr},
      {L"qRelay.exe -h 12   ", false, 0, nullptr},
      {L"qRelay.exe -h 12x y", false, 0, nullptr},
      {L"qRelay.exe -H 12 x", false, 0, nullptr},
      {L"qRelay.exe -hx 12 x", false, 0, nullptr},
      {L"qRelay.exe x", false, 0, nullptr},
      {L"", false, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.line)));
    RelayArguments arguments;
    ASSERT_EQ(c.valid, ParseRelayArguments(c.line, &arguments));
    if (!c.valid) continue;
    EXPECT_EQ(c.handle, arguments.handle);
    EXPECT_STREQ(c.command, arguments.command);
  }
  RelayArguments arguments;
  // A null command line is refused.
  EXPECT_FALSE(ParseRelayArguments(nullptr, &arguments));
}

}  // namespace
