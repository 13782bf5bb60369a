#include "platform/appkit/NSMenu.h"

#include "platform/appkit/AppKitPrivate.h"
#include "platform/appkit/WindowServer.h"

OBJC_FRAMEWORK_CLASS_IMPLEMENTATION(NSMenuItem, NSObject)
OBJC_FRAMEWORK_CLASS_IMPLEMENTATION(NSMenu, NSObject)

NSMenuItem* NSMenuItem::initWithTitle(NSString* title, SEL action, NSString* keyEquivalent) {
  title_ = qlx_retainedOrEmpty(title);
  keyEquivalent_ = qlx_retainedOrEmpty(keyEquivalent);
  action_ = action;
  return this;
}

void NSMenuItem::setTitle(NSString* title) {
  NSString* next = qlx_retainedOrEmpty(title);
  objc_release(title_);
  title_ = next;
}

void NSMenuItem::dealloc() {
  objc_release(title_);
  objc_release(keyEquivalent_);
  title_ = keyEquivalent_ = nil;
  CxxObject::dealloc();
}

NSMenu* NSMenu::initWithTitle(NSString* title) {
  title_ = qlx_retainedOrEmpty(title);
  return this;
}

NSMenu* NSMenu::init() { return initWithTitle(nil); }

void NSMenu::addItem(NSMenuItem* item) {
  if (item) items_.push_back(objc_retain(item));
}

NSMenuItem* NSMenu::addItemWithTitle(NSString* title, SEL action, NSString* keyEquivalent) {
  NSMenuItem* item = NSMenuItem::alloc()->initWithTitle(title, action, keyEquivalent);
  items_.push_back(item);
  return item;
}

NSMenuItem* NSMenu::itemAtIndex(NSInteger index) const {
  if (index < 0 || index >= numberOfItems()) return nil;
  return items_[static_cast<size_t>(index)];
}

void NSMenu::popUpContextMenu(NSMenu* menu, NSEvent* event, NSView* view) {
  if (menu) WindowServer::shared().noteMenuPopUp(menu, event, view);
}

void NSMenu::dealloc() {
  for (NSMenuItem* item : items_) item->release();
  items_.clear();
  objc_release(title_);
  title_ = nil;
  CxxObject::dealloc();
}
