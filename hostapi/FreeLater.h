// Scope guard for host references held in local variables: at the end of the scope it drops
// the object, then the string, whatever the variables hold then.
#pragma once

#include "hostapi/EntryPoints.h"

class rbFreeLater {
 public:
  explicit rbFreeLater(REALobject* object, REALstring* string = nullptr) : object_(object), string_(string) {}
  explicit rbFreeLater(REALstring* string) : object_(nullptr), string_(string) {}
  ~rbFreeLater() {
    if (object_ && *object_) {
      REALUnlockObject(*object_);
      *object_ = nullptr;
    }
    object_ = nullptr;
    if (string_ && *string_) {
      REALUnlockString(*string_);
      *string_ = nullptr;
    }
    string_ = nullptr;
  }
  rbFreeLater(const rbFreeLater&) = delete;
  rbFreeLater& operator=(const rbFreeLater&) = delete;

 private:
  REALobject* object_;
  REALstring* string_;
};
