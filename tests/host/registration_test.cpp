// Registration of OverlayQLX as the host sees it, for hosts of every class-definition version:
// what every row of the class's tables must satisfy, whatever members the class has. Which
// members it has is said once, by their words (tools/scenario/Describe.cpp), which the help test
// compares with the registered class; the help page shows each member's declaration, type and
// whether it is read-only. Every declaration and type name parses: the host reads each at
// registration and refuses the class naming the row it cannot read, and every test of this suite
// fails with that message.
#include <gmock/gmock.h>

#include <cctype>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>

#include "hostapi/OverlayClassData.h"
#include "tests/support/HostTest.h"

using simhost::HostConfig;
using simhost::PluginClassInfo;
using simhost::PluginMethod;
using simhost::PluginProperty;
using simhost::TypeName;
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

// The words of one row of a table that the class definition points to.
const uint64_t* rowOf(const uint64_t* definition, int tableWord, size_t row, size_t rowWords) {
  return reinterpret_cast<const uint64_t*>(definition[tableWord]) + row * rowWords;
}

// The words that the class definition and its rows leave zero, each failure naming the row.
void expectReservedWordsZero(const PluginClassInfo& info) {
  const uint64_t* w = info.definition;
  for (int i : {13, 14, 15, 16, 17, 25, 26, 27, 28, 29}) EXPECT_EQ(w[i], 0u) << "class word " << i + 1;
  EXPECT_EQ(w[0] >> 32, 0u);
  EXPECT_EQ(w[20] >> 32, 0u);
  EXPECT_EQ(w[23], 0u) << "shared methods: none";
  EXPECT_EQ(w[24], 0u);
  for (size_t p = 0; p < info.properties.size(); ++p) {
    const uint64_t* e = rowOf(w, 7, p, 12);
    SCOPED_TRACE("property " + info.properties[p].name);
    EXPECT_EQ(e[0], 0u);
    EXPECT_EQ(e[3] >> 32, 0u);
    for (int k : {7, 8, 9, 10, 11}) EXPECT_EQ(e[k], 0u) << "word " << k;
  }
  for (size_t m = 0; m < info.methods.size(); ++m) {
    const uint64_t* e = rowOf(w, 9, m, 6);
    SCOPED_TRACE("method " + info.methods[m].declarationText);
    for (int k : {4, 5}) EXPECT_EQ(e[k], 0u) << "word " << k;
  }
  for (size_t e = 0; e < info.events.size(); ++e) {
    const uint64_t* row = rowOf(w, 11, e, 4);
    EXPECT_EQ(row[2], 0u) << "event " << info.events[e].declarationText;
    EXPECT_EQ(row[3], 0u) << "event " << info.events[e].declarationText;
  }
  for (size_t c = 0; c < info.constants.size(); ++c) {
    const uint64_t* row = rowOf(w, 18, c, 5);
    for (int k = 1; k < 5; ++k) EXPECT_EQ(row[k], 0u) << "constant " << info.constants[c] << " word " << k;
  }
}

// The bytes the host reads or writes for a bound field of the type.
size_t fieldWidth(TypeName type) { return type == TypeName::Boolean ? 1 : 8; }

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The host language ignores case: a name a program writes after the dot (a property, a method, a
// constant) names one member, but for methods of one name told apart by their parameters.
class Names {
 public:
  void claim(const std::string& name, const std::string& member) {
    auto [found, added] = owners_.emplace(lower(name), member);
    if (!added && found->second != member)
      ADD_FAILURE() << "\"" << name << "\" names two members: " << found->second << " and " << member;
  }

 private:
  std::map<std::string, std::string> owners_;
};

std::string parameterTypes(const PluginMethod& m) {
  std::string types;
  for (const simhost::Parameter& p : m.declaration.parameters) types += std::string(typeNameText(p.type)) + ",";
  return types;
}

class Registration : public HostTest, public ::testing::WithParamInterface<VersionCase> {
 protected:
  HostConfig hostConfig() const override {
    HostConfig c;
    c.version = GetParam().host;
    return c;
  }
  const PluginClassInfo& overlayClass() {
    const PluginClassInfo* info = host().pluginClass("OverlayQLX");
    if (!info) throw std::logic_error("OverlayQLX is not registered");
    return *info;
  }
};

TEST_P(Registration, RegistersTheClassInTheFormOfTheHostsVersion) {
  const uint32_t expected = GetParam().expected;
  ASSERT_EQ(host().registeredVersions(), std::vector<uint32_t>{expected});
  const PluginClassInfo& info = overlayClass();
  EXPECT_EQ(info.version, expected);
  EXPECT_EQ(info.superName, "");
  EXPECT_EQ(info.dataSize, (sizeof(OverlayClassData) + 15) / 16 * 16) << "the record's size rounded up to 16";
  EXPECT_EQ(info.flags, 512u);
  EXPECT_NE(info.constructor, nullptr);
  EXPECT_NE(info.destructor, nullptr);
  expectReservedWordsZero(info);
  for (const PluginProperty& p : info.properties) {
    EXPECT_EQ(p.flags, 2u) << "property " << p.name;
    EXPECT_TRUE(p.attributes.empty()) << "property " << p.name;
  }
  for (const PluginMethod& m : info.methods) EXPECT_EQ(m.flags, 0u) << "method " << m.declarationText;
  EXPECT_TRUE(info.sharedMethods.empty());

  const PluginProperty* debugging = info.findSharedProperty("Debugging");
  ASSERT_NE(debugging, nullptr);
  EXPECT_EQ(debugging->flags, 38u);
  EXPECT_EQ(debugging->param, 0);
  EXPECT_THAT(debugging->attributes, ::testing::ElementsAre(std::pair<std::string, std::string>("Hidden", "")));
  const simhost::MethodChoice close = info.chooseMethod("Close", 0);
  ASSERT_NE(close.method, nullptr);
  EXPECT_EQ(close.method->function, info.destructor) << "Close runs the destructor";
}

TEST_P(Registration, EveryNameNamesOneMember) {
  const PluginClassInfo& info = overlayClass();
  Names names;
  for (const PluginProperty& p : info.properties) names.claim(p.name, "property " + p.name);
  for (const PluginProperty& p : info.sharedProperties) names.claim(p.name, "shared property " + p.name);
  for (const std::string& c : info.constants) names.claim(c.substr(0, c.find(" = ")), "constant " + c);
  std::map<std::string, std::string> overloads;
  for (const PluginMethod& m : info.methods) {
    const std::string& name = m.declaration.name;
    names.claim(name, m.usedAsProperty() ? "method " + m.declarationText : "method " + name);
    auto [found, added] = overloads.emplace(lower(name) + "(" + parameterTypes(m), m.declarationText);
    EXPECT_TRUE(added) << "\"" << m.declarationText << "\" takes the parameters of \"" << found->second << "\"";
  }
  Names events;
  for (const simhost::PluginEvent& e : info.events) events.claim(e.declaration.name, "event " + e.declarationText);
}

// A row is writable when it has a setter, and then its setter writes what its getter reads: the
// same bound field, or a function each. Only a property-style declaration ("Name as Type") has a
// setter among the methods.
TEST_P(Registration, EveryWritableRowWritesWhatItReads) {
  const PluginClassInfo& info = overlayClass();
  for (const auto* properties : {&info.properties, &info.sharedProperties}) {
    for (const PluginProperty& p : *properties) {
      SCOPED_TRACE("property " + p.name);
      EXPECT_NE(p.getter, nullptr);
      if (p.setter) {
        EXPECT_EQ(p.setterIsField(), p.getterIsField()) << "the setter and the getter part";
      }
      if (!p.getterIsField()) {
        EXPECT_EQ(p.param, 0) << "a function's parameter word is 0";
      }
    }
  }
  for (const PluginMethod& m : info.methods) {
    SCOPED_TRACE("method " + m.declarationText);
    EXPECT_NE(m.function, nullptr);
    if (m.setter) {
      EXPECT_TRUE(m.usedAsProperty()) << "a setter on a method that is not property-style";
    }
  }
}

// The host reads and writes a bound field at its row's parameter word, as wide as the
// property's type: inside the record, aligned, and no two overlapping.
TEST_P(Registration, EveryBoundFieldLiesInTheRecord) {
  struct Field {
    intptr_t end;
    std::string name;
  };
  std::map<intptr_t, Field> fields;  // by the field's first byte
  for (const PluginProperty& p : overlayClass().properties) {
    if (!p.getterIsField()) continue;
    const auto width = static_cast<intptr_t>(fieldWidth(p.type));
    EXPECT_GE(p.param, 0) << p.name;
    EXPECT_LE(p.param + width, static_cast<intptr_t>(sizeof(OverlayClassData))) << p.name << " past the record";
    EXPECT_EQ(p.param % width, 0) << p.name << " not aligned";
    auto next = fields.lower_bound(p.param);
    if (next != fields.end()) {
      EXPECT_GE(next->first, p.param + width) << p.name << " overlaps " << next->second.name;
    }
    if (next != fields.begin()) {
      EXPECT_LE(std::prev(next)->second.end, p.param) << p.name << " overlaps " << std::prev(next)->second.name;
    }
    fields.emplace(p.param, Field{p.param + width, p.name});
  }
}

TEST_P(Registration, EventIdentitiesAreWhereTheHostWroteThem) {
  const PluginClassInfo& info = overlayClass();
  for (size_t i = 0; i < info.events.size(); ++i) {
    uint64_t word = rowOf(info.definition, 11, i, 4)[1];
    SCOPED_TRACE("event " + info.events[i].declarationText);
    if (GetParam().expected == 9) {
      auto* record = reinterpret_cast<const REALeventRecord*>(word);
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(record->identity, info.events[i].identity);
    } else {
      EXPECT_EQ(static_cast<intptr_t>(word), info.events[i].identity);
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
