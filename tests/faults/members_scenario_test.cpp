// The sweep's members.scenario uses every member a program can reach, read from the class the
// plugin registers: each property and shared property read, each writable one also set, each
// method called (a Constructor by "new"), every overload by the step that the scenario runner
// would resolve to it. A member left out, and a step naming no member, fail with its name.
#include <set>
#include <string>

#include "plugin/PluginMain.h"
#include "tests/support/HostTest.h"
#include "tools/scenario/Objects.h"
#include "tools/scenario/Scenario.h"

namespace {

using simhost::NameMatch;
using simhost::PluginClassInfo;

constexpr char kClassName[] = "OverlayQLX";

// Each use of a member, as "get Name", "set Name", "call Declaration" or "new Declaration" (a
// Constructor).
class Uses {
 public:
  explicit Uses(const PluginClassInfo& info) : info_(info) {}

  // The use the step makes, or a description of what it names that the class lacks; "" for a
  // step that uses no member.
  std::string add(const scenario::Step& step) {
    if (step.verb == "new") return addCall("new", "Constructor", step.args.size() - 1);
    if (step.verb == "call") return addCall("call", scenario::memberOf(step.args[0]).second, step.args.size() - 1);
    if (step.verb == "get" || step.verb == "set") return addProperty(step.verb, scenario::memberOf(step.args[0]));
    return "";
  }
  bool has(const std::string& use) const { return uses_.count(use) != 0; }

 private:
  std::string addCall(const std::string& verb, const std::string& name, size_t arguments) {
    const simhost::MethodChoice choice = info_.chooseMethod(name, arguments, NameMatch::AnyCase);
    if (!choice.method) return "no method " + name + " taking " + std::to_string(arguments) + " arguments";
    uses_.insert(verb + " " + choice.method->declarationText);
    return "";
  }
  std::string addProperty(const std::string& verb, const std::pair<std::string, std::string>& member) {
    const std::string& name = member.second;
    const simhost::PluginProperty* p = member.first == kClassName ? info_.findSharedProperty(name, NameMatch::AnyCase)
                                                                  : info_.findProperty(name, NameMatch::AnyCase);
    const simhost::PluginMethod* m =
        p || member.first == kClassName ? nullptr : info_.findPropertyStyleMethod(name, NameMatch::AnyCase);
    if (!p && !m) return "no property " + member.first + "." + name;
    uses_.insert(verb + " " + (p ? p->name : m->declaration.name));
    return "";
  }

  const PluginClassInfo& info_;
  std::set<std::string> uses_;
};

class MembersScenario : public HostTest {
 protected:
  REALPluginMainProc linkedPlugin() const override { return REALPluginMain; }
};

TEST_F(MembersScenario, UsesEveryMemberOfTheClass) {
  const scenario::Scenario played = scenario::parseFile(QLX_SOURCE_TREE "/tests/faults/members.scenario");
  const PluginClassInfo* info = host().pluginClass(kClassName);
  ASSERT_NE(info, nullptr);

  Uses uses(*info);
  for (const scenario::Step& step : played.steps) {
    const std::string unknown = uses.add(step);
    EXPECT_EQ(unknown, "") << "members.scenario line " << step.line << " names a member OverlayQLX does not have";
  }
  auto expectUsed = [&uses](const std::string& use) {
    EXPECT_TRUE(uses.has(use)) << "members.scenario has no step \"" << use << "\": add one for the fault sweep";
  };
  for (const auto* properties : {&info->properties, &info->sharedProperties}) {
    for (const simhost::PluginProperty& p : *properties) {
      expectUsed("get " + p.name);
      if (p.setter) expectUsed("set " + p.name);
    }
  }
  for (const simhost::PluginMethod& m : info->methods) {
    if (!m.usedAsProperty()) {
      expectUsed((m.declaration.name == "Constructor" ? "new " : "call ") + m.declarationText);
      continue;
    }
    expectUsed("get " + m.declaration.name);
    if (m.setter) expectUsed("set " + m.declaration.name);
  }
}

}  // namespace
