/*
 * Implements menus and their items as two runtime classes whose state lives outside the header
 * wrappers. A menu owns an ordered list of items, and each entry in that list accounts for one
 * reference, given back when the menu is deallocated. Nothing is drawn: popping up a menu only
 * reports it, with its event and view, to the window server. Items carry an action selector but
 * nothing here sends it.
 */
#include "platform/appkit/NSMenu.h"

#include <vector>

#include "platform/appkit/AppKitPrivate.h"
#include "platform/appkit/WindowServer.h"

using runtime_class::ClassFunction;
using runtime_class::Function;

namespace {

struct MenuItemState {
  NSString* title = nil;
  NSString* keyEquivalent = nil;
  SEL action = nullptr;
};

struct MenuState {
  NSString* title = nil;
  std::vector<NSMenuItem*> items;
};

// Two separate state holders, one for each class, so an item must be read through kItemState and a
// menu through kMenuState.
constinit const IvarState<MenuItemState> kItemState("NSMenuItem");
constinit const IvarState<MenuState> kMenuState("NSMenu");

id initItem(id self, SEL, NSString* title, SEL action, NSString* keyEquivalent) {
  MenuItemState& state = kItemState.build(self);
  state.title = qlx_retainedOrEmpty(title);
  state.keyEquivalent = qlx_retainedOrEmpty(keyEquivalent);
  state.action = action;
  return self;
}

NSString* itemTitle(id self, SEL) { return kItemState.of(self).title; }

void setItemTitle(id self, SEL, NSString* title) {
  MenuItemState& state = kItemState.of(self);
  // The new title is retained before the old one is released, so setting the title that is already
  // there cannot free it in between.
  NSString* next = qlx_retainedOrEmpty(title);
  objc_release(state.title);
  state.title = next;
}

SEL action(id self, SEL) { return kItemState.of(self).action; }
NSString* keyEquivalent(id self, SEL) { return kItemState.of(self).keyEquivalent; }

void deallocItem(id self, SEL) {
  MenuItemState& state = kItemState.of(self);
  objc_release(state.title);
  objc_release(state.keyEquivalent);
  kItemState.destroy(self);
  objc::sendSuper<void>(NSObject::class_(), self, OBJC_SEL("dealloc"));
}

id initMenuWithTitle(id self, SEL, NSString* title) {
  kMenuState.build(self).title = qlx_retainedOrEmpty(title);
  return self;
}

// Goes through the message and not straight to initMenuWithTitle, so a subclass that overrides
// initWithTitle: is also initialised properly by init.
id initMenu(id self, SEL) { return static_cast<NSMenu*>(self)->initWithTitle(nil); }

NSString* menuTitle(id self, SEL) { return kMenuState.of(self).title; }

void addItem(id self, SEL, NSMenuItem* item) {
  // A nil item is ignored. Adding the same item twice keeps two entries, each with its own retain,
  // which matches the one release per entry in deallocMenu.
  if (item) kMenuState.of(self).items.push_back(objc_retain(item));
}

NSMenuItem* addItemWithTitle(id self, SEL, NSString* title, SEL action, NSString* keyEquivalent) {
  NSMenuItem* item = NSMenuItem::alloc()->initWithTitle(title, action, keyEquivalent);
  // The reference from alloc passes to the list, so there is no extra retain here. The caller gets
  // a borrowed pointer that it must not release.
  kMenuState.of(self).items.push_back(item);
  return item;
}

NSInteger numberOfItems(id self, SEL) { return static_cast<NSInteger>(kMenuState.of(self).items.size()); }

NSMenuItem* itemAtIndex(id self, SEL, NSInteger index) {
  const std::vector<NSMenuItem*>& items = kMenuState.of(self).items;
  // With three items, 0 to 2 are valid, while -1 and 3 give nil. The sign is tested before the
  // cast to an unsigned type.
  if (index < 0 || static_cast<size_t>(index) >= items.size()) return nil;
  return items[static_cast<size_t>(index)];
}

void popUpContextMenu(id, SEL, NSMenu* menu, NSEvent* event, NSView* view) {
  if (menu) WindowServer::shared().noteMenuPopUp(menu, event, view);
}

void deallocMenu(id self, SEL) {
  MenuState& state = kMenuState.of(self);
  // Gives back the reference behind each entry, whether it came from addItem or addItemWithTitle.
  for (NSMenuItem* item : state.items) item->release();
  objc_release(state.title);
  kMenuState.destroy(self);
  objc::sendSuper<void>(NSObject::class_(), self, OBJC_SEL("dealloc"));
}

}  // namespace

// Registered with the other framework classes, after the root class.
__attribute__((constructor(102))) static void qlx_registerMenuClasses() {
  kItemState.makeClass(NSObject::class_(),
                       {Function<&initItem>("initWithTitle:action:keyEquivalent:"), Function<&itemTitle>("title"),
                        Function<&setItemTitle>("setTitle:"), Function<&action>("action"),
                        Function<&keyEquivalent>("keyEquivalent"), Function<&deallocItem>("dealloc")});
  kMenuState.makeClass(
      NSObject::class_(),
      {Function<&initMenuWithTitle>("initWithTitle:"), Function<&initMenu>("init"), Function<&menuTitle>("title"),
       Function<&addItem>("addItem:"), Function<&addItemWithTitle>("addItemWithTitle:action:keyEquivalent:"),
       Function<&numberOfItems>("numberOfItems"), Function<&itemAtIndex>("itemAtIndex:"),
       Function<&deallocMenu>("dealloc"), ClassFunction<&popUpContextMenu>("popUpContextMenu:withEvent:forView:")});
}
