// NSMenu and NSMenuItem: a menu with titled items. popUpContextMenu:withEvent:forView: shows
// the menu at the event's location; the window server records what appeared where.
#pragma once

#include <vector>

#include "platform/foundation/NSString.h"
#include "platform/objc/CxxObject.h"

class NSEvent;
class NSView;

class NSMenuItem : public CxxObject {
 public:
  OBJC_FRAMEWORK_CLASS(NSMenuItem)
  NSMenuItem* initWithTitle(NSString* title, SEL action, NSString* keyEquivalent);
  NSString* title() const { return title_; }
  void setTitle(NSString* title);
  SEL action() const { return action_; }
  NSString* keyEquivalent() const { return keyEquivalent_; }
  void dealloc();

 private:
  NSMenuItem() = default;
  NSString* title_ = nil;
  NSString* keyEquivalent_ = nil;
  SEL action_ = nullptr;
};

class NSMenu : public CxxObject {
 public:
  OBJC_FRAMEWORK_CLASS(NSMenu)
  NSMenu* initWithTitle(NSString* title);
  NSMenu* init();
  NSString* title() const { return title_; }
  // The menu retains its items.
  void addItem(NSMenuItem* item);
  NSMenuItem* addItemWithTitle(NSString* title, SEL action, NSString* keyEquivalent);
  NSInteger numberOfItems() const { return static_cast<NSInteger>(items_.size()); }
  // nil outside the range.
  NSMenuItem* itemAtIndex(NSInteger index) const;
  const std::vector<NSMenuItem*>& itemArray() const { return items_; }

  static void popUpContextMenu(NSMenu* menu, NSEvent* event, NSView* view);
  void dealloc();

 private:
  NSMenu() = default;
  NSString* title_ = nil;
  std::vector<NSMenuItem*> items_;
};
