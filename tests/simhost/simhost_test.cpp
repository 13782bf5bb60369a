// The simulated host's own machinery: declarations, calls by declaration in both directions,
// bound fields, raised exceptions and the ledger.
#include <cmath>
#include <limits>

#include "simhost/Declaration.h"
#include "simhost/Ffi.h"
#include "simhost/HostString.h"
#include "tests/support/HostTest.h"

namespace {

using simhost::Declaration;
using simhost::TypeName;
using simhost::Value;

// A Double handed where an Integer is expected truncates toward zero and never converts out of
// range (NaN and values beyond 2^63 are undefined for a plain conversion).
TEST(Values, DoublesReadAsIntegersTruncateWithinRange) {
  struct Case {
    double in;
    int64_t out;
  };
  // Truncation is not floor or rounding: -3.7 gives -3, not -4, and 10.7 gives 10, not 11. NaN
  // reads as 0, and values past either end stop at that end. The largest int64_t is 2^63-1, which
  // no double holds exactly, so 2^63 already has to be clamped, while -2^63 converts as it is.
  const Case cases[] = {
      {-3.7, -3},
      {10.7, 10},
      {std::nan(""), 0},
      {0x1p63, std::numeric_limits<int64_t>::max()},   // the first double beyond the range
      {-0x1p63, std::numeric_limits<int64_t>::min()},  // the range's own end
      {1e300, std::numeric_limits<int64_t>::max()},
      {-1e300, std::numeric_limits<int64_t>::min()},
  };
  for (const Case& c : cases) EXPECT_EQ(Value(c.in).integer(), c.out) << c.in;
}

TEST(Declarations, ParseEveryFormTheClassUses) {
  struct Case {
    const char* text;
    const char* name;
    std::vector<TypeName> parameters;
    // Parameters without a default: the Constructor text declares six but gives two of them
    // defaults, so four are required.
    size_t required;
    TypeName result;
    // Whether the text has parentheses at all, which an empty parameters vector alone would not
    // tell.
    bool list;
  };
  // The spellings vary on purpose: type names and "as" match in either case, spaces around
  // parentheses and "=" are optional, "assigns" adds no parameter of its own, and the dotted
  // Picture.HandleType is one type.
  const Case cases[] = {
      {"Close", "Close", {}, 0, TypeName::None, false},
      {"hasShadow as boolean", "hasShadow", {}, 0, TypeName::Boolean, false},
      {"Show(WindowsShowMode as integer = 0)", "Show", {TypeName::Integer}, 0, TypeName::None, true},
      {"Constructor(left as integer, top as integer, width as integer, height as integer, WindowsNoActivate as "
       "boolean = false, WindowsTopMost as boolean=true)",
       "Constructor",
       {TypeName::Integer, TypeName::Integer, TypeName::Integer, TypeName::Integer, TypeName::Boolean,
        TypeName::Boolean},
       4,
       TypeName::None,
       true},
      {"KeyDown(key as String, keyCode as Integer, modifiers as integer) as Boolean",
       "KeyDown",
       {TypeName::String, TypeName::Integer, TypeName::Integer},
       3,
       TypeName::Boolean,
       true},
      {"Mask(assigns newMask As Picture)", "Mask", {TypeName::Picture}, 1, TypeName::None, true},
      {"CopyOSHandle(type As Picture.HandleType) As Ptr",
       "CopyOSHandle",
       {TypeName::HandleType},
       1,
       TypeName::Ptr,
       true},
      {"LenB( s as string ) as integer", "LenB", {TypeName::String}, 1, TypeName::Integer, true},
  };
  for (const Case& c : cases) {
    Declaration d = simhost::parseDeclaration(c.text);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(d.name, c.name);
    // A wrong count has to stop the test here, because the loop below indexes the parsed
    // parameters by the expected size.
    ASSERT_EQ(d.parameters.size(), c.parameters.size());
    for (size_t i = 0; i < c.parameters.size(); ++i) EXPECT_EQ(d.parameters[i].type, c.parameters[i]);
    EXPECT_EQ(d.requiredCount(), c.required);
    EXPECT_EQ(d.result, c.result);
    EXPECT_EQ(d.hasParameterList, c.list);
  }
  // An unknown type name and a list that is never closed are both refused with an exception, not
  // parsed in part.
  EXPECT_THROW(simhost::parseDeclaration("Bad(x as Widget)"), std::invalid_argument);
  EXPECT_THROW(simhost::parseDeclaration("Bad(x"), std::invalid_argument);
}

class HostMachinery : public HostTest {};

// Mixes an object, an integer, a double and a one-byte flag, so an argument passed in the wrong
// place or width changes the result.
int64_t addAndScale(REALobject, int64_t a, double b, int8_t flag) {
  return static_cast<int64_t>((a + b) * (flag ? 2 : 1));
}

TEST_F(HostMachinery, CallsFunctionsByTypeAndHandlersTakeTheirOwnReferences) {
  // The empty Variant fills the leading object parameter; without it the other arguments would
  // each move one place.
  Value result = simhost::callFunction(reinterpret_cast<void*>(addAndScale), TypeName::Integer,
                                       {{TypeName::Variant, Value()},
                                        {TypeName::Integer, Value(int64_t(20))},
                                        {TypeName::Double, Value(1.5)},
                                        {TypeName::Boolean, Value::Bool(true)}});
  // (20 + 1.5) * 2 is 43. A double cut to 1 would give 42, and a lost flag 21.
  EXPECT_EQ(result.integer(), 43);

  Value overlay = host().newInstance("OverlayQLX");
  Value kept;
  // The lambda writes to kept by reference, so kept has to outlive every call made through the
  // closure.
  auto closure = simhost::makeHandlerClosure(
      simhost::parseDeclaration("KeyDown(key as String, keyCode as Integer, modifiers as integer) as Boolean"),
      overlay.object(), [&](const std::vector<Value>& args) {
        // Copying the Value takes a reference that lasts after the handler returns; the count of 2
        // below is this one plus the test's own.
        kept = args[0];
        return Value::Bool(args[1].integer() == 65535);
      });
  REALstring key = Value::string("k").releaseString();
  // The function type must follow the declaration by hand: the object first, then the three
  // parameters, with Integer as int64_t and Boolean as RBBoolean.
  auto handler = reinterpret_cast<RBBoolean (*)(REALobject, REALstring, int64_t, int64_t)>(closure.code);
  EXPECT_EQ(handler(overlay.object(), key, 65535, 0), 1);
  EXPECT_EQ(simhost::stringRefCount(key), 2) << "the program kept its own reference";
  // releaseString left this reference to the test. After it is dropped, only kept holds the
  // string, and its text must still be readable.
  simhost::unlockString(key);
  EXPECT_EQ(kept.text(), "k");
  closure.free();
}

TEST_F(HostMachinery, BoundPictureFieldsOwnOneReference) {
  Value overlay = host().newInstance("OverlayQLX");
  Value picture = host().newInstance("Object");
  // The count goes from 1 to 2 as the field takes its reference, and back to 1 when an empty Value
  // is stored over it.
  host().set(overlay, "Pict", picture);
  EXPECT_EQ(simhost::objectRefCount(picture.object()), 2);
  EXPECT_EQ(host().get(overlay, "Pict").object(), picture.object());
  host().set(overlay, "Pict", Value());
  EXPECT_EQ(simhost::objectRefCount(picture.object()), 1);
  EXPECT_THROW(host().set(overlay, "WindowHandle", Value(int64_t(1))), std::logic_error) << "read-only";
}

// The property setters answer whether the object has the property.
TEST_F(HostMachinery, RaisedExceptionsCarryTheirProperties) {
  auto raise = reinterpret_cast<RuntimeRaiseExceptionProc>(entries().resolve("RuntimeRaiseException"));
  auto newInstance = reinterpret_cast<PluginNewInstanceProc>(entries().resolve("PluginNewInstance"));
  auto setString = reinterpret_cast<REALSetPropValueStringProc>(entries().resolve("REALSetPropValueString"));
  auto setInteger = reinterpret_cast<REALSetPropValueIntegerProc>(entries().resolve("REALSetPropValueInteger"));
  // The caller owns the new instance. An unknown class name gives nil instead of an exception.
  REALobject e = newInstance("ThreadAccessingUIException");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(newInstance("NoSuchClass"), nullptr);
  Value message = Value::string("This function must be called on main thread.");
  EXPECT_EQ(setString(e, "Message", message.hostString()), 1);
  EXPECT_EQ(setString(e, "NoSuchProperty", message.hostString()), 0);
  EXPECT_EQ(setInteger(e, "ErrorNumber", 7), 1);
  EXPECT_EQ(setInteger(e, "NoSuchProperty", 7), 0);
  raise(e);
  // Raising does not use up the caller's reference, so it is dropped here. The record is read only
  // afterwards and must still carry the class name and properties.
  simhost::unlockObject(e);
  auto raised = host().takeExceptions();
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].className, "ThreadAccessingUIException");
  EXPECT_TRUE(raised[0].hasMessage);
  EXPECT_EQ(raised[0].message, "This function must be called on main thread.");
  EXPECT_EQ(raised[0].errorNumber, 7);
}

TEST_F(HostMachinery, TheLedgerSeesWhatIsLeftAlive) {
  simhost::LedgerCounts before = simhost::Ledger::now();
  // releaseObject and releaseString take the references out of their temporary Values, which would
  // otherwise drop them at the end of the statement and leave nothing for the ledger to see.
  REALobject leaked = host().newInstance("Object").releaseObject();
  REALstring text = Value::string("left").releaseString();
  NSObject* platform = NSObject::alloc();
  std::string difference = simhost::Ledger::difference(before, simhost::Ledger::now());
  EXPECT_NE(difference.find("host objects: "), std::string::npos);
  EXPECT_NE(difference.find("host strings: "), std::string::npos);
  EXPECT_NE(difference.find("platform objects: "), std::string::npos);
  // Each kind is dropped through its own call, then compared with the same snapshot as before.
  simhost::unlockObject(leaked);
  simhost::unlockString(text);
  platform->release();
  EXPECT_EQ(simhost::Ledger::difference(before, simhost::Ledger::now()), "");
}

}  // namespace
