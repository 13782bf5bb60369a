/*
 * Decodes a PNG through gd from a file that is read once, front to back. readPNG takes the first
 * 24 bytes itself, judges signature and size by them, and then hands gd a Source that replays
 * those bytes before it reads on in the file. While gd decodes, its messages go to a local list by
 * way of decoderLines, a pointer shared by these functions. When no image comes back, that list
 * and the ended flag of Source decide which reason the caller gets.
 */
#include "tools/scenario/PngFile.h"

#include <gd_io.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace scenario {

namespace {

// The signature, then the first chunk's length and type and the width and height it begins with.
constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// 8 bytes of signature and four fields of 4 bytes make 24, so the type stands at offset 12, the
// width at 16 and the height at 20, where readPNG looks for them.
constexpr size_t kHeaderBytes = 24;

// The bytes read for the header, handed to the decoder first, then the rest of the file: the
// file is opened once, so that a pipe is read as it comes.
struct Source {
  FILE* file = nullptr;
  std::string start;
  size_t at = 0;
  bool ended = false;  // the decoder asked for more than the file holds
};

int sourceGetBuf(gdIOCtxPtr ctx, void* buffer, int wanted) {
  Source& source = *static_cast<Source*>(ctx->data);
  auto* out = static_cast<char*>(buffer);
  const size_t want = wanted > 0 ? static_cast<size_t>(wanted) : 0;
  // at never passes start.size(), so the subtraction cannot wrap. With 24 bytes kept, 20 of them
  // taken and 10 wanted, 4 come from start and 6 from the file.
  const size_t fromStart = std::min(want, source.start.size() - source.at);
  std::memcpy(out, source.start.data() + source.at, fromStart);
  source.at += fromStart;
  const size_t got = fromStart + std::fread(out + fromStart, 1, want - fromStart, source.file);
  if (got < want) source.ended = true;
  return static_cast<int>(got);
}

// The byte goes through an unsigned char, so 0xFF comes back as 255 and is not mistaken for EOF.
int sourceGetC(gdIOCtxPtr ctx) {
  unsigned char c = 0;
  return sourceGetBuf(ctx, &c, 1) == 1 ? c : EOF;
}

int noSeek(gdIOCtxPtr, const int) { return 0; }
long noTell(gdIOCtxPtr) { return -1; }
// The context is a local of readPNG and the file belongs to its unique_ptr, so nothing is released
// here.
void notOwned(gdIOCtxPtr) {}

// What the decoder says while it reads, instead of standard error.
std::vector<std::string>* decoderLines = nullptr;

void keepDecoderLine(int, const char* format, va_list arguments) {
  char line[512];
  std::vsnprintf(line, sizeof line, format, arguments);
  if (decoderLines) decoderLines->push_back(line);
}

bool mentions(const std::string& line, const char* word) {
  std::string lower = line;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find(word) != std::string::npos;
}

// The reason the decoder gave, in its own words without its prefix, or "".
std::string decoderReason(const std::vector<std::string>& lines) {
  static const std::string kPrefix = "gd-png: fatal libpng error: ";
  for (std::string line : lines) {
    if (line.rfind(kPrefix, 0) != 0) continue;
    line.erase(0, kPrefix.size());
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
  }
  return "";
}

// Needs four bytes from at on. 00 00 01 2C gives 1 * 256 + 44 = 300; the cast keeps a byte of 0x80
// or more from being sign-extended over the higher bits.
uint32_t bigEndianAt(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

GDImage readPNG(const PNGRequest& request, std::string& error) {
  const std::string& path = request.path;
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  const std::string notLoaded = "the picture does not load: " + path;
  Source source;
  source.file = file.get();
  source.start.resize(kHeaderBytes);
  source.start.resize(std::fread(source.start.data(), 1, kHeaderBytes, file.get()));
  const std::string& header = source.start;
  // Only the bytes the file has are compared: a file of 5 bytes that begins like a PNG is told as
  // truncated below, an empty one as not a PNG. The type is checked once the 16 bytes up to its
  // end are there.
  const size_t signatureBytes = std::min(header.size(), sizeof kSignature);
  if (!signatureBytes || std::memcmp(header.data(), kSignature, signatureBytes) != 0 ||
      (header.size() >= 16 && header.compare(12, 4, "IHDR") != 0)) {
    error = notLoaded + " is not a PNG file";
    return nullptr;
  }
  if (header.size() < kHeaderBytes) {
    error = notLoaded + " is truncated: the file ends before its picture does";
    return nullptr;
  }
  const uint32_t width = bigEndianAt(header, 16), height = bigEndianAt(header, 20);
  const auto largest = static_cast<uint32_t>(request.largest);
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width < 1 || height < 1 || width > largest || height > largest) {
    error = std::string(request.what) + " is 1 to " + std::to_string(largest) + " pixels wide and high, and " + path +
            " is " + size;
    return nullptr;
  }
  gdIOCtx context{};
  context.getC = sourceGetC;
  context.getBuf = sourceGetBuf;
  context.seek = noSeek;
  context.tell = noTell;
  context.gd_free = notOwned;
  context.data = &source;
  std::vector<std::string> lines;
  // Points at a local, so it has to be null again before lines goes out of scope, and one decode
  // at a time can use it.
  decoderLines = &lines;
  gdSetErrorMethod(keepDecoderLine);
  GDImage image(gdImageCreateFromPngCtx(&context));
  gdClearErrorMethod();
  decoderLines = nullptr;
  if (image) return image;
  // The order of the cases matters: a file that ends early can leave a fatal line as well, and it
  // is told as truncated because ended is tested before the decoder's reason is used.
  const bool outOfMemory = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return mentions(line, "allocate") || mentions(line, "out of memory") || mentions(line, "insufficient memory");
  });
  const std::string reason = decoderReason(lines);
  if (outOfMemory) {
    error = notLoaded + " (" + size + "): out of memory while decoding it";
  } else if (source.ended) {
    error = notLoaded + " is truncated: the file ends before its picture does";
  } else {
    error = notLoaded + " is not a PNG file the host reads" + (reason.empty() ? "" : " (" + reason + ")");
  }
  return nullptr;
}

}  // namespace scenario
