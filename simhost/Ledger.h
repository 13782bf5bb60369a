// The reference ledger: everything alive that a test could leak. A test takes a snapshot at its
// start and expects the same counts at its end.
#pragma once

#include <cstdint>
#include <string>

namespace simhost {

struct LedgerCounts {
  int64_t hostObjects = 0;
  int64_t hostStrings = 0;
  int64_t pictureLocks = 0;
  int64_t platformObjects = 0;
  int64_t autoreleasedWithoutPool = 0;
  bool operator==(const LedgerCounts&) const = default;
};

class Ledger {
 public:
  static LedgerCounts now();
  // Picture-description locks are counted by the picture entries.
  static void notePictureLock(int delta);
  // A readable list of what differs, empty when balanced.
  static std::string difference(const LedgerCounts& before, const LedgerCounts& after);
};

}  // namespace simhost
