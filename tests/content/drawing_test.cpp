// The overlay view's painting: the image it holds scaled to its bounds over transparency, the
// Draw event with the current graphics context wrapped for the program, and the image setters.
#include <cstdio>
#include <functional>
#include <stdexcept>

#include "platform/appkit/NSColor.h"
#include "platform/appkit/NSGraphics.h"
#include "platform/appkit/NSGraphicsContext.h"
#include "platform/foundation/NSException.h"
#include "simhost/HostObject.h"
#include "simhost/pictures/Pictures.h"
#include "tests/content/ContentTest.h"

namespace {

using simhost::Value;

class Painting : public ContentTest {
 protected:
  // The image kinds the view paints, set through its setters.
  struct ImageKind {
    const char* label;
    std::function<void(OverlayNSView*)> setQuadrants;
  };
  static std::vector<ImageKind> imageKinds() {
    return {{"NSImage",
             [](OverlayNSView* view) {
               NSImage* image = quadrantNSImage(100, 50);
               view->setNSImage(image);
               image->release();
             }},
            {"CGImage", [](OverlayNSView* view) {
               CGImageRef image = quadrantCGImage(100, 50);
               view->setCGImage(image);
               CGImageRelease(image);
             }}};
  }

  // A Draw handler: body gets the two wrappers as the program does.
  void onDraw(std::function<void(REALobject cgContext, REALobject graphics)> body) {
    host().setHandler(overlay_, "Draw", [body](const std::vector<Value>& args) {
      body(args.at(0).object(), args.at(1).object());
      return Value();
    });
  }
  void display() { windowOf(overlay_)->display(); }
  // drawRect: sent directly, as a program's own display code may, with the window's context
  // current; the window's own save and restore around each view is not there.
  void drawDirectly(OverlayNSView* view, NSRect dirty) {
    NSGraphicsContext::setCurrentContext(windowOf(overlay_)->graphicsContext());
    view->drawRect(dirty);
  }
  OverlayNSView* view() const { return viewOf(overlay_); }
  NSGraphicsContext* windowContext() const { return windowOf(overlay_)->graphicsContext(); }
};

// Without a Draw handler the event is looked up once: DrawState becomes 0 and every redraw
// paints the image stretched over the whole view, whatever its proportions.
TEST_F(Painting, WithoutAHandlerTheImageIsScaledToTheBoundsAndTheEventIsLookedUpOnce) {
  for (const ImageKind& kind : imageKinds()) {
    SCOPED_TRACE(kind.label);
    Value overlay = openOverlay(100, 100, 200, 200);
    EXPECT_EQ(record(overlay).DrawState, -1);
    kind.setQuadrants(viewOf(overlay));
    const int before = drawLookups();
    windowOf(overlay)->display();
    EXPECT_EQ(record(overlay).DrawState, 0);
    EXPECT_TRUE(showsQuadrants(overlay));
    windowOf(overlay)->display();
    windowOf(overlay)->display();
    EXPECT_TRUE(showsQuadrants(overlay));
    EXPECT_EQ(drawLookups(), before + 1) << "later redraws do not look the event up";
    host().call(overlay, "Close");
  }
}

// The image fills the bounds of a view that is not square, and the whole bounds whatever the
// dirty rectangle: a quadrant image in a 200 x 100 view, drawn for the lower-left 100 x 50.
TEST_F(Painting, TheImageFillsTheWholeBoundsOfAViewThatIsNotSquare) {
  const Probe probes[] = {{50, 75, kRed}, {150, 75, kGreen}, {50, 25, kBlue}, {150, 25, kWhite}, {75, 40, kBlue}};
  for (const ImageKind& kind : imageKinds()) {
    SCOPED_TRACE(kind.label);
    Value wide = openOverlay(100, 100, 200, 100);
    kind.setQuadrants(viewOf(wide));
    windowOf(wide)->display();
    for (const Probe& p : probes) EXPECT_EQ(stored(wide, p.x, p.y), p.colour) << p.x << ", " << p.y;
    CGContextClearRect(windowOf(wide)->graphicsContext()->CGContext(), CGRectMake(0, 0, 200, 100));
    NSGraphicsContext::setCurrentContext(windowOf(wide)->graphicsContext());
    viewOf(wide)->drawRect(NSMakeRect(0, 0, 100, 50));
    NSGraphicsContext::setCurrentContext(nil);
    EXPECT_EQ(stored(wide, 75, 40), kBlue) << "scaled to the bounds, not to the dirty rectangle";
    host().call(wide, "Close");
  }
}

// What the handler does to the graphics state ends with drawRect:, also when drawRect: is sent
// directly: a square filled at the origin afterwards lands at the origin.
TEST_F(Painting, DrawRectRestoresTheGraphicsStateTheHandlerChanged) {
  onDraw([](REALobject cgWrapper, REALobject) {
    CGContextTranslateCTM(static_cast<CGContextRef>(simhost::wrappedObject(cgWrapper)), 100, 100);
  });
  display();
  drawDirectly(view(), view()->bounds());
  CGContextRef cg = windowContext()->CGContext();
  CGContextSetRGBFillColor(cg, 1, 0, 0, 1);
  CGContextFillRect(cg, CGRectMake(0, 0, 10, 10));
  NSGraphicsContext::setCurrentContext(nil);
  EXPECT_EQ(stored(overlay_, 5, 5), kRed);
  EXPECT_EQ(stored(overlay_, 105, 105), kClear);
}

// The painting path's debug lines, for each image kind, against the log: all of them in order.
TEST_F(Painting, DebugLinesOfThePaintingPath) {
  char noHandler[32];
  std::snprintf(noHandler, sizeof noHandler, "Event Draw %p", static_cast<void*>(nullptr));
  const std::vector<std::string> expected[] = {
      {"-[OverlayNSView drawRect:]", "Call draw event...", noHandler, "Draw NSImage..."},
      {"-[OverlayNSView drawRect:]", "Draw CGImage..."}};
  const ImageKind kinds[] = {imageKinds()[0], imageKinds()[1]};
  for (size_t i = 0; i < std::size(kinds); ++i) {
    SCOPED_TRACE(kinds[i].label);
    kinds[i].setQuadrants(view());
    setDebugging(true);
    log().clear();
    display();
    setDebugging(false);
    EXPECT_EQ(debugLabels(), expected[i]);
  }
}

TEST_F(Painting, WithoutAnImageOnlyTransparencyIsPainted) {
  imageKinds()[0].setQuadrants(view());
  display();
  ASSERT_TRUE(showsQuadrants(overlay_));
  // Drawn straight over the backing store, without the window clearing it first.
  view()->setNSImage(nil);
  NSGraphicsContext::setCurrentContext(windowContext());
  view()->drawRect(view()->bounds());
  NSGraphicsContext::setCurrentContext(nil);
  EXPECT_TRUE(isTransparent(overlay_));
}

// The handler gets a CGContextQLX with its own reference to the context and the kind tag, and
// an NSGraphicsQLX inside the event; it paints, and the view paints no image of its own.
TEST_F(Painting, AHandlerPaintsWithTheWrappedContextsAndNoImageIsPainted) {
  Value keptCG, keptGraphics;
  CFIndex contextRefsBefore = 0, contextRefsInEvent = 0;
  NSUInteger graphicsRefsInEvent = 0;
  bool ran = false;
  onDraw([&](REALobject cgWrapper, REALobject graphics) {
    ran = true;
    ASSERT_NE(cgWrapper, nullptr);
    ASSERT_NE(graphics, nullptr);
    EXPECT_EQ(simhost::classOf(cgWrapper)->name, "CGContextQLX");
    EXPECT_EQ(simhost::classOf(graphics)->name, "NSGraphicsQLX");
    auto* cg = static_cast<CGContextRef>(simhost::wrappedObject(cgWrapper));
    EXPECT_EQ(cg, windowContext()->CGContext());
    EXPECT_EQ(simhost::wrapperKindTag(cgWrapper), kQLXCFKindTag);
    contextRefsInEvent = CFGetRetainCount(cg);
    EXPECT_EQ(simhost::wrappedObject(graphics), NSGraphicsContext::currentContext());
    EXPECT_EQ(simhost::wrapperField<RBBoolean>(graphics, kQLXGraphicsInEventOffset), 1);
    graphicsRefsInEvent = windowContext()->retainCount();
    EXPECT_EQ(record(overlay_).DrawState, 1) << "set before the handler runs";
    keptCG = Value::retainObject(cgWrapper);
    keptGraphics = Value::retainObject(graphics);
    CGContextSetRGBFillColor(cg, 1, 0, 0, 1);
    CGContextFillRect(cg, CGRectMake(10, 10, 50, 50));
  });
  display();  // the backing store is made at the first display
  ran = false;
  keptCG = keptGraphics = Value();
  contextRefsBefore = CFGetRetainCount(windowContext()->CGContext());
  NSUInteger graphicsRefsBefore = windowContext()->retainCount();
  setDebugging(true);
  display();
  setDebugging(false);
  ASSERT_TRUE(ran);
  EXPECT_EQ(record(overlay_).DrawState, 1);
  EXPECT_EQ(stored(overlay_, 20, 20), kRed);
  EXPECT_EQ(stored(overlay_, 150, 150), kClear);

  // In the event the context carried the CGContextQLX's reference; the kept wrapper still does.
  CGContextRef cg = windowContext()->CGContext();
  EXPECT_EQ(contextRefsInEvent, contextRefsBefore + 1);
  EXPECT_EQ(CFGetRetainCount(cg), contextRefsBefore + 1);
  EXPECT_EQ(simhost::objectRefCount(keptCG.object()), 1) << "the view dropped its reference";
  keptCG = Value();
  EXPECT_EQ(CFGetRetainCount(cg), contextRefsBefore);

  // The NSGraphicsQLX the program kept is empty and outside the event.
  EXPECT_EQ(graphicsRefsInEvent, graphicsRefsBefore + 2) << "current during drawing, and the wrapper's";
  EXPECT_EQ(simhost::wrappedObject(keptGraphics.object()), nullptr);
  EXPECT_EQ(simhost::wrapperField<RBBoolean>(keptGraphics.object(), kQLXGraphicsInEventOffset), 0);
  EXPECT_EQ(windowContext()->retainCount(), graphicsRefsBefore);
  EXPECT_EQ(simhost::objectRefCount(keptGraphics.object()), 1);
  EXPECT_TRUE(debugLinesInOrder(
      {"Call draw event...", "Event Draw", "NewNSGraphicsQLX", "retainCount 3", "UnregisterInstance"}));
  EXPECT_FALSE(logContains("setCurrentContext nil")) << "the context is still referenced elsewhere";
  keptGraphics = Value();
  // Referenced elsewhere, the event's context stays current after the event.
  drawDirectly(view(), view()->bounds());
  EXPECT_EQ(NSGraphicsContext::currentContext(), windowContext());
  NSGraphicsContext::setCurrentContext(nil);

  for (const ImageKind& kind : imageKinds()) {
    SCOPED_TRACE(kind.label);
    kind.setQuadrants(view());
    display();
    EXPECT_EQ(stored(overlay_, 150, 150), kClear) << "no image is painted";
    EXPECT_EQ(stored(overlay_, 20, 20), kRed);
  }
}

TEST_F(Painting, WhatTheHandlerPaintsIsOnTheScreen) {
  server().setDesktopColor(0, 0, 200);
  onDraw([](REALobject cgWrapper, REALobject) {
    auto* cg = static_cast<CGContextRef>(simhost::wrappedObject(cgWrapper));
    CGContextSetRGBFillColor(cg, 0, 1, 0, 1);
    CGContextFillRect(cg, CGRectMake(0, 0, 100, 200));
  });
  windowOf(overlay_)->setHasShadow(NO);
  host().call(overlay_, "Show");
  ScreenImage screen = server().compositeScreen();
  EXPECT_EQ(onScreenAt(screen, onScreen(overlay_, 50, 100)), kGreen);
  EXPECT_EQ(onScreenAt(screen, onScreen(overlay_, 150, 100)), (Colour{0, 0, 200, 255}))
      << "the unpainted half shows the desktop";
}

// The event's context is taken off the current context only when the wrapper holds its last
// reference and it is still current. A handler that makes another context current, the event
// context then held by the wrapper alone, keeps its own context current.
TEST_F(Painting, AContextTheHandlerMadeCurrentStaysCurrent) {
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGContextRef cg = CGBitmapContextCreate(nullptr, 200, 200, 8, 0, space, kCGImageAlphaPremultipliedFirst);
  CGColorSpaceRelease(space);
  NSGraphicsContext* eventContext = NSGraphicsContext::alloc()->initWithCGContext(cg, NO);
  NSGraphicsContext* other = NSGraphicsContext::alloc()->initWithCGContext(cg, NO);
  CGContextRelease(cg);
  NSGraphicsContext::setCurrentContext(eventContext);
  eventContext->release();  // the current context's reference is the only one
  onDraw([&](REALobject, REALobject) { NSGraphicsContext::setCurrentContext(other); });
  setDebugging(true);
  view()->drawRect(view()->bounds());
  setDebugging(false);
  EXPECT_TRUE(debugLinesInOrder({"Event Draw", "retainCount 1", "UnregisterInstance"}));
  EXPECT_FALSE(logContains("setCurrentContext nil"));
  EXPECT_EQ(NSGraphicsContext::currentContext(), other);
  NSGraphicsContext::setCurrentContext(nil);
  EXPECT_EQ(other->retainCount(), 1u);
  other->release();
}

// What the sibling's methods acquired during the event is let go of afterwards: the focus
// locked on an image is unlocked, the Core Graphics context and the host object are released,
// and the context leaves the instances dictionary.
TEST_F(Painting, TheGraphicsWrapperIsEmptiedAfterTheEvent) {
  NSImage* canvas = NSImage::alloc()->initWithSize(NSMakeSize(4, 4));
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGContextRef own = CGBitmapContextCreate(nullptr, 4, 4, 8, 0, space, kCGImageAlphaPremultipliedFirst);
  CGColorSpaceRelease(space);
  Value picture = simhost::newPicture({});
  NSGraphicsContext* current = nil;
  onDraw([&](REALobject, REALobject graphics) {
    current = NSGraphicsContext::currentContext();
    simhost::siblingRegisterInstance(current, graphics);
    canvas->lockFocus();
    NSColor::blueColor()->set();
    NSRectFill(NSMakeRect(0, 0, 4, 4));
    simhost::setWrapperField<NSImage*>(graphics, kQLXGraphicsFocusObjectOffset, objc_retain(canvas));
    simhost::setWrapperField<CGContextRef>(graphics, kQLXGraphicsCGContextOffset, CGContextRetain(own));
    simhost::lockObject(picture.object());
    simhost::setWrapperField<REALobject>(graphics, kQLXGraphicsHostObjectOffset, picture.object());
  });
  display();
  ASSERT_NE(current, nil);
  EXPECT_EQ(CFDictionaryGetValue(simhost::siblingInstancesDictionary(), current), nullptr);
  ASSERT_EQ(canvas->representations()->count(), 1u);
  CGImageRef drawn = static_cast<NSImageRep*>(canvas->representations()->firstObject())->CGImage();
  CGPixelRGBA p = CGImageGetPixel(drawn, 1, 1);
  EXPECT_EQ((Colour{p.r, p.g, p.b, p.a}), kBlue) << "unlockFocus kept the drawing";
  EXPECT_EQ(canvas->retainCount(), 1u);
  EXPECT_EQ(CFGetRetainCount(own), 1);
  EXPECT_EQ(simhost::objectRefCount(picture.object()), 1);
  canvas->release();
  CGContextRelease(own);
}

// A focus object that raises when it is unlocked (a sibling may store any object there) makes
// the emptying raise: the exception is logged, the view paints its image, the object is
// released all the same, and the process lives, also when the handler had raised first.
TEST_F(Painting, AnExceptionWhileTheWrapperIsEmptiedIsLoggedAndTheImagePainted) {
  imageKinds()[0].setQuadrants(view());
  for (bool handlerRaises : {false, true}) {
    SCOPED_TRACE(handlerRaises ? "after the handler raised" : "after the handler returned");
    log().clear();
    // The backing store is made at the first display.
    if (windowContext()) CGContextClearRect(windowContext()->CGContext(), CGRectMake(0, 0, 200, 200));
    NSObject* notAnImage = NSObject::alloc()->init();
    Value kept;
    onDraw([&](REALobject, REALobject graphics) {
      kept = Value::retainObject(graphics);
      simhost::setWrapperField<NSObject*>(graphics, kQLXGraphicsFocusObjectOffset, objc_retain(notAnImage));
      if (handlerRaises) NSException::raise("NSGenericException", "the draw handler failed");
    });
    display();
    EXPECT_TRUE(logContains("-[NSObject unlockFocus]: unrecognized selector"));
    EXPECT_EQ(logContains("the draw handler failed"), handlerRaises);
    EXPECT_TRUE(showsQuadrants(overlay_));
    EXPECT_EQ(notAnImage->retainCount(), 1u) << "released although it raised";
    ASSERT_NE(kept.object(), nullptr);
    EXPECT_EQ(simhost::wrapperField<NSObject*>(kept.object(), kQLXGraphicsFocusObjectOffset), nil);
    EXPECT_EQ(simhost::wrappedObject(kept.object()), nullptr);
    EXPECT_EQ(simhost::objectRefCount(kept.object()), 1) << "the view dropped its reference";
    kept = Value();
    notAnImage->release();
  }
}

// A Cocoa exception in the handler is logged, and the view paints its image instead.
// An NSGraphicsQLX the program kept is emptied all the same.
TEST_F(Painting, AnExceptionInTheHandlerIsLoggedAndTheImagePainted) {
  imageKinds()[0].setQuadrants(view());
  Value kept;
  onDraw([&](REALobject, REALobject graphics) {
    kept = Value::retainObject(graphics);
    NSException::raise("NSGenericException", "the draw handler failed");
  });
  display();
  EXPECT_TRUE(logContains("the draw handler failed"));
  EXPECT_TRUE(showsQuadrants(overlay_));
  EXPECT_EQ(record(overlay_).DrawState, 1);
  ASSERT_NE(kept.object(), nullptr);
  EXPECT_EQ(simhost::wrappedObject(kept.object()), nullptr);
  EXPECT_EQ(simhost::wrapperField<RBBoolean>(kept.object(), kQLXGraphicsInEventOffset), 0);
  EXPECT_EQ(simhost::objectRefCount(kept.object()), 1) << "the view dropped its reference";
  EXPECT_EQ(windowContext()->retainCount(), 1u);
}

// Any other exception passes on to whoever asked for the drawing, but not before the view has
// emptied the NSGraphicsQLX the program kept and dropped its own references.
TEST_F(Painting, AnyOtherExceptionPassesOnAfterTheWrapperIsEmptied) {
  imageKinds()[0].setQuadrants(view());
  Value kept;
  onDraw([&](REALobject, REALobject graphics) {
    kept = Value::retainObject(graphics);
    throw std::runtime_error("the draw handler failed");
  });
  EXPECT_THROW(display(), std::runtime_error);
  ASSERT_NE(kept.object(), nullptr);
  EXPECT_EQ(simhost::wrappedObject(kept.object()), nullptr);
  EXPECT_EQ(simhost::wrapperField<RBBoolean>(kept.object(), kQLXGraphicsInEventOffset), 0);
  EXPECT_EQ(simhost::objectRefCount(kept.object()), 1) << "the view dropped its reference";
  kept = Value();
  EXPECT_EQ(windowContext()->retainCount(), 1u);
}

// Without the wrapper classes the handler still runs, with nil for each argument that could not
// be made; without a current context there is no CGContextQLX and the NSGraphicsQLX holds nil.
TEST_F(Painting, MissingWrappersOrContextGiveNilArguments) {
  struct Case {
    const char* label;
    const char* failingClass;
    bool withContext;
    bool expectCG, expectGraphics;
  };
  const Case cases[] = {{"no CGContextQLX", "CGContextQLX", true, false, true},
                        {"no NSGraphicsQLX", "NSGraphicsQLX", true, true, false},
                        {"no current context", nullptr, false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.failingClass) host().setInstanceCreationFails(c.failingClass, true);
    int calls = 0;
    onDraw([&](REALobject cgWrapper, REALobject graphics) {
      ++calls;
      EXPECT_EQ(cgWrapper != nullptr, c.expectCG);
      EXPECT_EQ(graphics != nullptr, c.expectGraphics);
      if (graphics) {
        EXPECT_EQ(simhost::wrappedObject(graphics), c.withContext ? windowContext() : nullptr);
      }
    });
    if (c.withContext) {
      display();
    } else {
      view()->drawRect(view()->bounds());
    }
    EXPECT_EQ(calls, 1);
    if (c.failingClass) host().setInstanceCreationFails(c.failingClass, false);
  }
}

// The handler may close the overlay: the view it is drawing goes with the window, but the view
// finishes its painting (here the fallback after an exception) before it is freed.
TEST_F(Painting, AHandlerThatClosesTheOverlayAndRaisesLeavesTheViewPaintingSafely) {
  bool closes = false;
  onDraw([&](REALobject, REALobject) {
    if (!closes) return;
    host().call(overlay_, "Close");
    NSException::raise("NSGenericException", "closed while drawing");
  });
  display();
  imageKinds()[0].setQuadrants(view());
  NSGraphicsContext* context = objc_retain(windowContext());
  OverlayNSView* drawn = view();
  closes = true;
  NSGraphicsContext::setCurrentContext(context);
  drawn->drawRect(drawn->bounds());
  NSGraphicsContext::setCurrentContext(nil);
  EXPECT_EQ(windowOf(overlay_), nil);
  CGPixelRGBA p = CGBitmapContextGetPixel(context->CGContext(), 50, 49);
  EXPECT_EQ((Colour{p.r, p.g, p.b, p.a}), kRed) << "painted after the overlay closed";
  context->release();
}

// Setting the image the view holds when the view's reference is its only one: the setter takes
// its reference before it lets go of the old image.
TEST_F(Painting, SettingTheCurrentImageWhenTheViewHoldsItsOnlyReferenceKeepsIt) {
  NSImage* ns = quadrantNSImage(4, 4);
  view()->setNSImage(ns);
  ns->release();
  view()->setNSImage(view()->currentNSImage());
  ASSERT_EQ(view()->currentNSImage(), ns);
  EXPECT_EQ(ns->retainCount(), 1u);
  EXPECT_EQ(ns->size().width, 4);
  CGImageRef cg = quadrantCGImage(4, 4);
  view()->setCGImage(cg);
  CGImageRelease(cg);
  view()->setCGImage(view()->currentCGImage());
  ASSERT_EQ(view()->currentCGImage(), cg);
  EXPECT_EQ(CFGetRetainCount(cg), 1);
  EXPECT_EQ(CGImageGetWidth(cg), 4u);
}

// Each setter keeps at most one image, and setting the image the view holds keeps it alive.
TEST_F(Painting, SettersKeepOneImageAndSurviveSettingTheCurrentOne) {
  NSImage* ns = quadrantNSImage(4, 4);
  CGImageRef cg = quadrantCGImage(4, 4);
  view()->setCGImage(cg);
  view()->setNSImage(ns);
  EXPECT_EQ(view()->currentNSImage(), ns);
  EXPECT_EQ(view()->currentCGImage(), nullptr);
  EXPECT_EQ(CFGetRetainCount(cg), 1);
  view()->setNSImage(ns);
  EXPECT_EQ(ns->retainCount(), 2u) << "the caller's and the view's";
  view()->setCGImage(cg);
  EXPECT_EQ(view()->currentNSImage(), nil);
  EXPECT_EQ(ns->retainCount(), 1u);
  view()->setCGImage(cg);
  EXPECT_EQ(CFGetRetainCount(cg), 2);
  view()->setNSImage(nil);
  EXPECT_EQ(view()->currentCGImage(), nullptr);
  EXPECT_EQ(CFGetRetainCount(cg), 1);
  ns->release();
  CGImageRelease(cg);
}

}  // namespace
