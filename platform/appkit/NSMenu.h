// NSMenu and NSMenuItem: a menu with titled items. popUpContextMenu:withEvent:forView: shows
// the menu at the event's location; the window server records what appeared where.
#pragma once

#include "platform/foundation/NSString.h"

class NSEvent;
class NSView;

class NSMenuItem : public NSObject {
 public:
  OBJC_BINDING(NSMenuItem)
  // A nil title or key equivalent is kept as an empty string.
  NSMenuItem* initWithTitle(NSString* title, SEL action, NSString* keyEquivalent) {
    return send<NSMenuItem*>(OBJC_SEL("initWithTitle:action:keyEquivalent:"), title, action, keyEquivalent);
  }
  NSString* title() const { return send<NSString*>(OBJC_SEL("title")); }
  void setTitle(NSString* title) { send<void>(OBJC_SEL("setTitle:"), title); }
  SEL action() const { return send<SEL>(OBJC_SEL("action")); }
  NSString* keyEquivalent() const { return send<NSString*>(OBJC_SEL("keyEquivalent")); }
};

class NSMenu : public NSObject {
 public:
  OBJC_BINDING(NSMenu)
  NSMenu* initWithTitle(NSString* title) { return send<NSMenu*>(OBJC_SEL("initWithTitle:"), title); }
  NSMenu* init() { return send<NSMenu*>(OBJC_SEL("init")); }
  NSString* title() const { return send<NSString*>(OBJC_SEL("title")); }
  // The menu retains its items.
  void addItem(NSMenuItem* item) { send<void>(OBJC_SEL("addItem:"), item); }
  NSMenuItem* addItemWithTitle(NSString* title, SEL action, NSString* keyEquivalent) {
    return send<NSMenuItem*>(OBJC_SEL("addItemWithTitle:action:keyEquivalent:"), title, action, keyEquivalent);
  }
  NSInteger numberOfItems() const { return send<NSInteger>(OBJC_SEL("numberOfItems")); }
  // nil outside the range.
  NSMenuItem* itemAtIndex(NSInteger index) const { return send<NSMenuItem*>(OBJC_SEL("itemAtIndex:"), index); }

  static void popUpContextMenu(NSMenu* menu, NSEvent* event, NSView* view) {
    objc::sendClass<void>(class_(), OBJC_SEL("popUpContextMenu:withEvent:forView:"), menu, event, view);
  }
};
