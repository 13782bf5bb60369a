// Registration of OverlayQLX as the host sees it, for hosts of every class-definition version.
#include <cstring>
#include <optional>

#include "tests/support/HostTest.h"

using simhost::HostConfig;
using simhost::PluginClassInfo;
using simhost::Value;

namespace {

// Checks what the plugin registers with a simulated host: which version number it announces, and
// every entry of the OverlayQLX class definition. The constant tables hold the expected
// declarations in registration order, and the parameterised tests compare them by index with what
// the host parsed, once per host version. Beside the parsed view, the raw definition words are
// read to prove that unused words stay zero and that event identities sit where the host put them.
// The remaining fixtures change the host configuration so that the resolver or single entries are
// missing, and check how far the load still gets.
struct VersionCase {
  // Empty means a host that offers no version entry; the plugin then falls back to the same result
  // as for the oldest host, 9.
  std::optional<double> host;
  uint32_t expected;
};

// The values sit on both sides of the steps: 2012.99 still gives 10 while 2013.0 gives 11, and
// 2013.03 gives 12 while 2013.04 gives 13. From there the number stays at 13, as 2021.0 shows.
const VersionCase kVersionCases[] = {
    {std::nullopt, 9}, {2011.04, 9},  {2012.0, 10},  {2012.99, 10},
    {2013.0, 11},      {2013.03, 12}, {2013.04, 13}, {2021.0, 13},
};

struct PropertyRow {
  const char* name;
  const char* type;
  // True when the property is read straight from the record instead of through a function; its
  // param is then the field position, otherwise param must be 0.
  bool getterIsField;
  bool hasSetter;
  bool setterIsField;
};

// Rows are matched by index, so they must stand in registration order. WindowHandle and
// WindowsClassName are fields the program can only read, while Pict and Mask are bound in both
// directions.
const PropertyRow kProperties[] = {
    {"CurrentImage", "Variant", false, false, false},
    {"WindowHandle", "Integer", true, false, false},
    {"WindowID", "Integer", false, false, false},
    {"Left", "Integer", false, true, false},
    {"Top", "Integer", false, true, false},
    {"Height", "Integer", false, true, false},
    {"Width", "Integer", false, true, false},
    {"Visible", "Boolean", false, true, false},
    {"Alpha", "Double", false, true, false},
    {"Pict", "Picture", true, true, true},
    {"Mask", "Picture", true, true, true},
    {"IgnoreMouseClicks", "Boolean", false, true, false},
    {"AutoCaptureMouse", "Boolean", false, true, false},
    {"NSWindow", "Variant", false, false, false},
    {"NSView", "Variant", false, false, false},
    {"WindowsClassName", "String", true, false, false},
    {"MovableByWindowBackground", "Boolean", false, true, false},
};

// Field positions of the bound properties inside the record.
struct FieldRow {
  const char* name;
  intptr_t position;
};
// These are exactly the rows of kProperties with getterIsField set. A newly bound property needs a
// row here too, because the loop over kProperties checks param only for properties that are not
// fields.
const FieldRow kBoundFields[] = {{"Pict", 0}, {"Mask", 8}, {"WindowHandle", 80}, {"WindowsClassName", 88}};

struct MethodRow {
  const char* declaration;
  // True for entries the program can also assign to, such as "Title as string"; they carry a
  // second function beside the first.
  bool hasSetter;
};

// The text is compared character by character, so uneven spacing such as "boolean=true" is part of
// the expectation. Overloads differ only in their declaration, and the position of Close is used
// by number in the registration test.
const MethodRow kMethods[] = {
    {"hasShadow as boolean", true},
    {"WinIsTopMost as boolean", true},
    {"Constructor(left as integer, top as integer, width as integer, height as integer, MacAttributes as integer, "
     "WinExStyle as integer, WinStyle as integer)",
     false},
    {"Constructor(left as integer, top as integer, width as integer, height as integer, WindowsNoActivate as "
     "boolean = false, WindowsTopMost as boolean=true)",
     false},
    {"Update", false},
    {"Update(NSImage as variant)", false},
    {"Close", false},
    {"Show(WindowsShowMode as integer = 0)", false},
    {"Hide", false},
    {"UpdateShow", false},
    {"Resize(width as integer, height as integer)", false},
    {"Move(left as integer, top as integer)", false},
    {"SetFocus", false},
    {"Title as string", true},
    {"InvalidateShadow", false},
};

const char* const kEvents[] = {
    "WindowClosed",
    "WindowBoundsChanged",
    "WindowShown",
    "WindowHidden",
    "MouseDown(x as integer, y as integer, modifiers as integer) as boolean",
    "MouseUp(x as integer, y as integer, modifiers as integer) as boolean",
    "MouseMoved(x as integer, y as integer, modifiers as integer) as boolean",
    "MouseDragged(x as integer, y as integer, modifiers as integer) as boolean",
    "MouseWheel(x as integer, y as integer, dx as double, dy as double, modifiers as integer)",
    "MouseEnter(x as integer, y as integer, modifiers as integer)",
    "MouseExit(x as integer, y as integer, modifiers as integer)",
    "KeyDown(key as String, keyCode as Integer, modifiers as integer) as Boolean",
    "KeyUp(key as String, keyCode as Integer, modifiers as integer) as Boolean",
    "menuForEvent(NSEvent as variant) as Variant",
    "GotFocus",
    "LostFocus",
    "Draw(CGContext as Variant, NSGraphicsContext as Variant)",
};

// Each value is a single bit, from 1 << 17 for shift to 1 << 20 for command, the same bits Cocoa
// uses in its modifier flags.
const char* const kConstants[] = {
    "kModifierFlagShift = 131072",
    "kModifierFlagControl = 262144",
    "kModifierFlagOption = 524288",
    "kModifierFlagCommand = 1048576",
};

uint64_t wordAt(const uint64_t* table, size_t index) { return table[index]; }

// The words that the class definition and its entries leave zero.
void expectReservedWordsZero(const uint64_t* w) {
  // The message counts from one while the index counts from zero, so a failure at w[13] is
  // reported as "class word 14".
  for (int i : {13, 14, 15, 16, 17, 25, 26, 27, 28, 29}) EXPECT_EQ(w[i], 0u) << "class word " << i + 1;
  // Only the upper half must be zero here; the lower 32 bits are in use and are not judged by this
  // helper.
  EXPECT_EQ(w[0] >> 32, 0u);
  EXPECT_EQ(w[20] >> 32, 0u);
  EXPECT_EQ(w[23], 0u);  // shared methods: none
  EXPECT_EQ(w[24], 0u);
  auto* properties = reinterpret_cast<const uint64_t*>(w[7]);
  // The entry counts in this helper are written out and must follow the tables above: 17
  // properties, 15 methods, 17 events and 4 constants. A property entry spans 12 words, so
  // property 2 starts at word 24.
  for (size_t p = 0; p < 17; ++p) {
    const uint64_t* e = properties + p * 12;
    EXPECT_EQ(e[0], 0u) << "property " << p;
    EXPECT_EQ(e[3] >> 32, 0u) << "property " << p;
    for (int k : {7, 8, 9, 10, 11}) EXPECT_EQ(e[k], 0u) << "property " << p << " word " << k;
  }
  auto* methods = reinterpret_cast<const uint64_t*>(w[9]);
  for (size_t m = 0; m < 15; ++m) {
    const uint64_t* e = methods + m * 6;
    EXPECT_EQ(e[3], 0u) << "method " << m << " flags";
    EXPECT_EQ(e[4], 0u);
    EXPECT_EQ(e[5], 0u);
  }
  auto* events = reinterpret_cast<const uint64_t*>(w[11]);
  for (size_t e = 0; e < 17; ++e) {
    // An event entry is four words, of which the last two stay zero; for event 3 these are words
    // 14 and 15. Word 1 holds the identity and is checked in a test of its own.
    EXPECT_EQ(wordAt(events, e * 4 + 2), 0u);
    EXPECT_EQ(wordAt(events, e * 4 + 3), 0u);
  }
  auto* constants = reinterpret_cast<const uint64_t*>(w[18]);
  for (size_t c = 0; c < 4; ++c) {
    // Everything after the first of a constant's five words must be zero; for constant 2 that is
    // words 11 to 14.
    for (int k = 1; k < 5; ++k) EXPECT_EQ(wordAt(constants, c * 5 + k), 0u);
  }
}

class Registration : public HostTest, public ::testing::WithParamInterface<VersionCase> {
 protected:
  HostConfig hostConfig() const override {
    HostConfig c;
    // Passes the case's version on unchanged, so an empty optional really produces a host without
    // the version entry.
    c.version = GetParam().host;
    return c;
  }
};

TEST_P(Registration, RegistersTheClassWithEveryTableEntry) {
  const uint32_t expected = GetParam().expected;
  ASSERT_EQ(host().registeredVersions(), std::vector<uint32_t>{expected});
  const PluginClassInfo* info = host().pluginClass("OverlayQLX");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->version, expected);
  EXPECT_EQ(info->superName, "");
  EXPECT_EQ(info->dataSize, 112u) << "the record's 104 bytes rounded up to 16";
  EXPECT_EQ(info->flags, 512u);
  expectReservedWordsZero(info->definition);

  // The size checks are assertions because the loops index both sides together; with unequal sizes
  // the test must stop before reading past an end.
  ASSERT_EQ(info->properties.size(), std::size(kProperties));
  for (size_t i = 0; i < std::size(kProperties); ++i) {
    const auto& p = info->properties[i];
    const auto& row = kProperties[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(p.name, row.name);
    EXPECT_EQ(p.typeText, row.type);
    EXPECT_EQ(p.flags, 2u);
    EXPECT_EQ(p.getterIsField(), row.getterIsField);
    // Holds for bound properties as well: they also register a non-null getter, and getterIsField
    // tells the two kinds apart.
    EXPECT_NE(p.getter, nullptr);
    EXPECT_EQ(p.setter != nullptr, row.hasSetter);
    EXPECT_EQ(p.setterIsField(), row.setterIsField);
    EXPECT_TRUE(p.attributes.empty());
    if (!row.getterIsField) {
      EXPECT_EQ(p.param, 0);
    }
  }
  for (const FieldRow& field : kBoundFields) {
    EXPECT_EQ(info->findProperty(field.name)->param, field.position) << field.name;
  }

  ASSERT_EQ(info->methods.size(), std::size(kMethods));
  for (size_t i = 0; i < std::size(kMethods); ++i) {
    EXPECT_EQ(info->methods[i].declarationText, kMethods[i].declaration);
    EXPECT_NE(info->methods[i].function, nullptr);
    EXPECT_EQ(info->methods[i].setter != nullptr, kMethods[i].hasSetter) << kMethods[i].declaration;
    EXPECT_EQ(info->methods[i].flags, 0u);
  }
  // Index 6 is the row of Close in kMethods; inserting a method before it means changing this
  // number.
  EXPECT_EQ(info->methods[6].function, info->destructor) << "Close runs the destructor";

  ASSERT_EQ(info->events.size(), std::size(kEvents));
  for (size_t i = 0; i < std::size(kEvents); ++i) EXPECT_EQ(info->events[i].declarationText, kEvents[i]);
  ASSERT_EQ(info->constants.size(), std::size(kConstants));
  for (size_t i = 0; i < std::size(kConstants); ++i) EXPECT_EQ(info->constants[i], kConstants[i]);

  ASSERT_EQ(info->sharedProperties.size(), 1u);
  const auto& debugging = info->sharedProperties[0];
  EXPECT_EQ(debugging.name, "Debugging");
  EXPECT_EQ(debugging.typeText, "Boolean");
  EXPECT_EQ(debugging.flags, 38u);
  EXPECT_EQ(debugging.param, 0);
  ASSERT_EQ(debugging.attributes.size(), 1u);
  EXPECT_EQ(debugging.attributes[0].first, "Hidden");
  EXPECT_EQ(debugging.attributes[0].second, "");
  EXPECT_TRUE(info->sharedMethods.empty());
}

TEST_P(Registration, EventIdentitiesAreWhereTheHostWroteThem) {
  const PluginClassInfo* info = host().pluginClass("OverlayQLX");
  ASSERT_NE(info, nullptr);
  auto* events = reinterpret_cast<const uint64_t*>(info->definition[11]);
  for (size_t i = 0; i < info->events.size(); ++i) {
    // Word 1 of the four-word entry.
    uint64_t word = events[i * 4 + 1];
    if (GetParam().expected == 9) {
      // With version 9 the word points to a record that holds the identity, so it must be non-null
      // before it is followed.
      auto* record = reinterpret_cast<const REALeventRecord*>(word);
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(record->identity, info->events[i].identity);
    } else {
      // From version 10 on the identity is stored in the word itself, with no record in between.
      EXPECT_EQ(static_cast<intptr_t>(word), info->events[i].identity);
    }
  }
}

// The handler is asked for on every event, per object: a handler removed between two events is
// not called, and one object's handler never answers for another's event.
TEST_P(Registration, EveryEventAsksTheHostForTheHandlerOfThatObjectNow) {
  std::vector<std::string> heard;
  Value a = host().newInstance("OverlayQLX");
  Value b = host().newInstance("OverlayQLX");
  for (auto [object, name] : {std::pair<Value*, const char*>{&a, "a"}, {&b, "b"}}) {
    // The name is copied into the handler, while the list is shared by reference so that both
    // handlers append to one sequence.
    host().setHandler(*object, "WindowShown", [&heard, name = std::string(name)](const std::vector<Value>&) {
      heard.push_back(name);
      return Value();
    });
  }
  host().call(a, "Show");
  host().call(b, "Show");
  host().removeHandler(a, "WindowShown");
  host().call(a, "Show");
  host().call(b, "Show");
  // Four Show calls leave three entries: the third call finds a's handler gone. The last "b" also
  // shows that showing an object again raises the event again.
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "b", "b"}));
}

INSTANTIATE_TEST_SUITE_P(HostVersions, Registration, ::testing::ValuesIn(kVersionCases), [](const auto& info) {
  if (!info.param.host) return std::string("NoVersionEntry");
  // Adding 0.5 before the cut to an integer guards against products that land just below the whole
  // number, so 2013.03 becomes Host201303. The name needs to be free of dots, which test names do
  // not allow.
  std::string name = std::to_string(static_cast<int>(*info.param.host * 100 + 0.5));
  return "Host" + name;
});

class NullResolver : public HostTest {
 protected:
  HostConfig hostConfig() const override {
    HostConfig c;
    c.nullResolver = true;
    return c;
  }
};

TEST_F(NullResolver, RegistersNothing) {
  EXPECT_TRUE(host().registeredVersions().empty());
  EXPECT_TRUE(host().registeredClasses().empty());
  // No lookup at all: the load gives up before asking for its first entry.
  EXPECT_EQ(entries().lookups("REALGetRBVersion"), 0);
}

// A host without one entry.
template <const char* Entry>
class WithoutEntry : public HostTest {
 protected:
  HostConfig hostConfig() const override {
    HostConfig c;
    c.missingEntries = {Entry};
    return c;
  }
};

// Named arrays are needed because a string literal cannot be a template argument.
constexpr char kRegisterClassEntry[] = "PluginRegisterClass";
constexpr char kRegisterVersionEntry[] = "RegisterPluginVersion";
using NoRegisterEntry = WithoutEntry<kRegisterClassEntry>;

TEST_F(NoRegisterEntry, RegistersNothingButTheVersion) {
  EXPECT_EQ(host().registeredVersions(), std::vector<uint32_t>{13});
  EXPECT_TRUE(host().registeredClasses().empty());
  // The missing entry is asked for once and not tried again.
  EXPECT_EQ(entries().lookups("PluginRegisterClass"), 1);
}

using NoVersionRegistration = WithoutEntry<kRegisterVersionEntry>;

TEST_F(NoVersionRegistration, StillRegistersTheClass) {
  EXPECT_TRUE(host().registeredVersions().empty());
  ASSERT_EQ(host().registeredClasses().size(), 1u);
  // The class still carries the version chosen for this host, although that version could not be
  // announced.
  EXPECT_EQ(host().pluginClass("OverlayQLX")->version, 13u);
}

// A resolver that answers null for every entry the load asks for: no version entry, nothing to
// register the version or the class with. The load ends quietly with nothing registered.
class NoEntryAtAll : public HostTest {
 protected:
  HostConfig hostConfig() const override {
    HostConfig c;
    c.version = std::nullopt;
    c.missingEntries = {kRegisterVersionEntry, kRegisterClassEntry};
    return c;
  }
};

TEST_F(NoEntryAtAll, RegistersNothing) {
  EXPECT_TRUE(host().registeredVersions().empty());
  EXPECT_TRUE(host().registeredClasses().empty());
  for (const char* entry : {"REALGetRBVersion", kRegisterVersionEntry, kRegisterClassEntry}) {
    // Unlike with a null resolver, each entry is asked for once: a null answer to one lookup does
    // not keep the load from making the next.
    EXPECT_EQ(entries().lookups(entry), 1) << entry;
  }
}

}  // namespace
