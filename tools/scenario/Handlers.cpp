/*
 * Turns the scenario's handler and paint steps into handlers on the host's overlay objects. A step
 * is parsed and checked at once, but its installing goes through Objects::forOverlay, so it runs
 * now on an overlay that exists or later, when new makes it. The installed handlers keep the
 * overlay's name and look its entry up when an event fires, so this object and Objects must
 * outlive them. Draw stands apart: its handler reads the entry's list of paints on each run.
 */
#include "tools/scenario/Handlers.h"
#include "tools/scenario/Text.h"

#include "platform/Foundation.h"
#include "platform/appkit/NSMenu.h"
#include "simhost/HostObject.h"
#include "simhost/siblings/Siblings.h"

namespace scenario {

using simhost::TypeName;
using simhost::Value;

void Handlers::stepOn(const Step& s) {
  const std::pair<std::string, std::string> parts = memberOf(s.args[0]);
  const std::string &objectName = parts.first, &name = parts.second;
  const simhost::PluginClassInfo& cls = plugin_.info();
  // Draw is left out of the star, since a handler on it would take the painting over from the
  // overlay's Pict.
  if (name == "*") {
    if (s.args.size() > 1) context_.fail("on NAME.* takes no answer: every event answers its default");
    objects_.forOverlay(objectName, [this, objectName, &cls] {
      for (const simhost::PluginEvent& e : cls.events)
        if (e.declaration.name != "Draw") install(objectName, e, Answer{});
    });
    return;
  }
  // Case is ignored, so NAME.draw finds Draw too; the test for Draw below therefore compares the
  // declared name, not the word typed. The waiting action keeps this pointer, so what it points at
  // must last until new runs.
  const simhost::PluginEvent* event = cls.findEvent(name, simhost::NameMatch::AnyCase);
  if (!event) context_.fail("OverlayQLX has no event " + name);
  if (event->declaration.name == "Draw") {
    if (s.args.size() > 1)
      context_.fail("on NAME.Draw takes no answer: it paints what draw, fill, rect, circle and gradient give NAME");
    // Taken now, because the action may run at the later new step, when the context's line is
    // another one.
    const int line = context_.line();
    objects_.forOverlay(objectName, [this, objectName, line] {
      if (!objects_.entry(objectName).drawHandlerLine) installDraw(objectName, line);
    });
    return;
  }
  // Parsed before any waiting, so a wrong answer fails at its own step, and a picture it names
  // must exist already.
  Answer answer = answerFrom(*event, std::vector<Token>(s.args.begin() + 1, s.args.end()));
  objects_.forOverlay(objectName, [this, objectName, event, answer] { install(objectName, *event, answer); });
}

Handlers::Answer Handlers::answerFrom(const simhost::PluginEvent& event, const std::vector<Token>& words) {
  Answer answer;
  if (words.empty()) return answer;
  const std::string& how = words[0].text;
  if (how == "close" && words.size() == 1) {
    answer.close = true;
  } else if (how == "answer" && words.size() == 2) {
    if (event.declaration.result == TypeName::None) context_.fail(event.declarationText + " answers nothing");
    answer.value = objects_.valueFor(event.declaration.result, words[1], event.declarationText, "the answer");
  } else if (how == "menu" && words.size() > 1) {
    // The loop below adds at least one title or fails, so elsewhere an empty menu list can stand
    // for no menu.
    if (event.declaration.result != TypeName::Variant) context_.fail(event.declarationText + " answers no menu");
    for (size_t i = 1; i < words.size(); ++i) {
      if (words[i].kind != Token::Kind::Text)
        context_.fail("a menu's items are quoted titles, not " + describeToken(words[i]));
      if (!isUtf8Text(words[i].text)) context_.fail("a menu's titles are UTF-8 text: " + words[i].text);
      answer.menu.push_back(words[i].text);
    }
    // Checked here rather than when the event fires, where wrappedMenu could only hand back a
    // wrapper without an object.
    if (!simhost::ClassRegistry::shared().find("NSMenuQLX"))
      context_.fail("a menu is handed back as an NSMenuQLX: load the sibling plugins first (siblings all)");
  } else {
    context_.fail("a handler answers with: answer VALUE, menu \"TITLE\"..., or close");
  }
  return answer;
}

void Handlers::install(const std::string& objectName, const simhost::PluginEvent& event, Answer answer) {
  const simhost::Declaration& d = event.declaration;
  // The handler copies the declaration and the answer, since it outlives this call. With two
  // integer parameters it prints a line such as NAME.EVENT(x=3, y=4) -> false.
  plugin_.host().setHandler(objects_.entry(objectName).object, d.name,
                            [this, objectName, d, answer](const std::vector<Value>& args) {
                              std::string line = objectName + "." + d.name;
                              if (!d.parameters.empty()) {
                                line += "(";
                                for (size_t i = 0; i < d.parameters.size() && i < args.size(); ++i)
                                  line += (i ? ", " : "") + d.parameters[i].name + "=" + objects_.describe(args[i]);
                                line += ")";
                              }
                              Value result = answerValue(d, answer);
                              if (d.result != TypeName::None)
                                line += " -> " + (answer.menu.empty() ? objects_.describe(result) : "menu");
                              // Printed before closing, so the event's line comes ahead of the
                              // closing line and of those of events that Close raises.
                              context_.print(line);
                              if (answer.close) closeFromHandler(objectName);
                              return result;
                            });
}

// A menu goes before a value, and a value before the default. The default is false for a Boolean,
// nil for a Variant and an empty Value for the rest, which the event's line shows as nothing.
Value Handlers::answerValue(const simhost::Declaration& d, const Answer& answer) const {
  if (!answer.menu.empty()) return wrappedMenu(answer.menu);
  if (answer.value.type() != Value::Type::Empty) return answer.value;
  if (d.result == TypeName::Boolean) return Value::Bool(false);
  if (d.result == TypeName::Variant) return Value::adoptObject(nullptr);
  return Value();
}

Value Handlers::wrappedMenu(const std::vector<std::string>& titles) const {
  NSMenu* menu = NSMenu::alloc()->initWithTitle(NSString::stringWithUTF8String("Context"));
  for (const std::string& title : titles)
    menu->addItemWithTitle(NSString::stringWithUTF8String(title.c_str()), nullptr, NSString::stringWithUTF8String(""));
  Value wrapper = plugin_.host().newInstance("NSMenuQLX");
  // The menu's count goes from 1 to 2 here and back to 1 at the release below, leaving the one
  // reference in the wrapper's first data word. With no wrapper object, that release gives up the
  // only reference made here.
  if (wrapper.object()) *simhost::firstDataWord(wrapper.object()) = objc_retain(menu);
  menu->release();
  return wrapper;
}

void Handlers::closeFromHandler(const std::string& objectName) {
  Value object = objects_.entry(objectName).object;
  context_.print(objectName + " closes itself");
  plugin_.host().call(object, "Close");
  // The line is that of the step running when the event fired. Once it is set, Objects::overlay
  // refuses the name, while handlers still reach the entry through entry().
  objects_.entry(objectName).closedAt = context_.line();
}

void Handlers::addDraw(const std::string& overlayName, const Paint& paint) {
  const int line = context_.line();
  objects_.forOverlay(overlayName, [this, overlayName, paint, line] {
    Overlay& o = objects_.entry(overlayName);
    // Paints are appended and drawn in this order, so a later one covers an earlier one. Only the
    // first needs to install the handler; the rest are found in the list when Draw next runs.
    o.draws.push_back(paint);
    if (!o.drawHandlerLine) installDraw(overlayName, line);
  });
}

void Handlers::installDraw(const std::string& objectName, int line) {
  // A line other than 0 marks the handler as installed, which keeps stepOn and addDraw from
  // replacing it.
  objects_.entry(objectName).drawHandlerLine = line;
  plugin_.host().setHandler(objects_.entry(objectName).object, "Draw",
                            [this, objectName](const std::vector<Value>& args) {
                              context_.print(objectName + ".Draw(CGContext=" + objects_.describe(args.at(0)) +
                                             ", NSGraphicsContext=" + objects_.describe(args.at(1)) + ")");
                              REALobject wrapper = args.at(0).object();
                              const std::vector<Paint>& draws = objects_.entry(objectName).draws;
                              if (!wrapper || draws.empty()) warnOfEmptyDraw(objectName, wrapper != nullptr);
                              // Without a context the paints are skipped even when the list has
                              // some.
                              if (!wrapper) return Value();
                              auto* context = static_cast<CGContextRef>(simhost::wrappedObject(wrapper));
                              for (const Paint& paint : draws) paintContext(context, paint);
                              return Value();
                            });
}

void Handlers::warnOfEmptyDraw(const std::string& objectName, bool hasContext) {
  Overlay& o = objects_.entry(objectName);
  // One flag serves both warnings, so an overlay is warned of once, for whichever case comes
  // first.
  if (o.drawWarned) return;
  o.drawWarned = true;
  const std::string handler = objectName + " has a Draw handler (line " + std::to_string(o.drawHandlerLine) + ")";
  const std::string over = "a Draw handler takes the painting over, so " + objectName + " shows nothing of its Pict";
  if (!hasContext) {
    context_.warn(handler + " that gets no context to paint into, the sibling plugins not being loaded (siblings " +
                  "all): " + over);
    return;
  }
  context_.warn(handler + " that paints nothing: " + over + " (paint in Draw with draw " + objectName +
                " PICTURE, or fill, rect, circle, gradient on " + objectName + ")");
}

}  // namespace scenario
