// The host's string entries beyond locking: building strings with and without an encoding,
// reading and changing the encoding, converting between encodings, the bytes and their count
// (the global LenB), and the ready Cocoa string. Tests steer the ready-string answer here.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/corefoundation/CFString.h"
#include "sdk/REALplugin.h"

namespace simhost {

// A new Cocoa string (+1) of the host string's text decoded from its encoding (Mac Roman for
// the unknown encoding 0xFFFF); NULL for nil or when the bytes are not valid in the encoding.
CFStringRef copyHostStringAsCFString(REALstring s);
// The same text in UTF-8; nullopt when the bytes are not valid in the string's encoding. A nil
// string is empty.
std::optional<std::string> hostStringUtf8(REALstring s);

// How "REALGetStringCFString" answers: by default with the host's own conversion of the string
// (+1 for the caller); a test may install another source, for instance one answering nil.
// Every call is counted.
using ReadyStringSource = std::function<CFStringRef(REALstring s)>;
void answerReadyStringsWith(ReadyStringSource source);
void answerReadyStringsByConverting();
int readyStringRequests();

// The encoding that "REALBuildString" gives its strings: unknown until the plugin sets one.
constexpr uint32_t kBuildStringEncoding = uint32_t(kREALTextEncodingUnknown);

}  // namespace simhost
