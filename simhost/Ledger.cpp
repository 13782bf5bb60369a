/*
 * Takes snapshots of the live-object counters and describes how two of them differ. Only the
 * picture lock count is kept here; the others are read from the object, string and platform
 * counters. They are read one after another, so a snapshot is consistent only while no other
 * thread creates or releases anything.
 */
#include "simhost/Ledger.h"

#include <atomic>

#include "platform/Foundation.h"
#include "platform/testing/Counters.h"
#include "simhost/HostObject.h"
#include "simhost/HostString.h"

namespace simhost {

namespace {
std::atomic<int64_t> pictureLocks{0};

// Equal counts add nothing, which keeps a balanced result empty; host strings going from 3 to 5
// add "host strings: 3 -> 5; ".
void compare(std::string& out, const char* what, int64_t before, int64_t after) {
  if (before == after) return;
  out += std::string(what) + ": " + std::to_string(before) + " -> " + std::to_string(after) + "; ";
}
}  // namespace

LedgerCounts Ledger::now() {
  LedgerCounts c;
  c.hostObjects = liveObjectCount();
  c.hostStrings = liveStringCount();
  c.pictureLocks = pictureLocks.load();
  c.platformObjects = static_cast<int64_t>(platform_testing::liveObjectCount());
  c.autoreleasedWithoutPool = static_cast<int64_t>(platform_testing::autoreleasedWithoutPoolCount());
  return c;
}

void Ledger::notePictureLock(int delta) { pictureLocks += delta; }

std::string Ledger::difference(const LedgerCounts& before, const LedgerCounts& after) {
  std::string out;
  compare(out, "host objects", before.hostObjects, after.hostObjects);
  compare(out, "host strings", before.hostStrings, after.hostStrings);
  compare(out, "picture-description locks", before.pictureLocks, after.pictureLocks);
  compare(out, "platform objects", before.platformObjects, after.platformObjects);
  compare(out, "objects autoreleased without a pool", before.autoreleasedWithoutPool, after.autoreleasedWithoutPool);
  return out;
}

}  // namespace simhost
