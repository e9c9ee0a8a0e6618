// A script engine with the test function caller, and short forms for names and values.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/objects/object_members.h"
#include "script/values/conversions.h"
#include "script/values/string_values.h"
#include "script_objects/test_functions.h"

namespace vexa::test {

// Fixture shared by the script-object tests: it owns an engine wired to a TestCaller, plus helpers
// that wrap getMember, setMember and friends by string name.
class ObjectTest : public ::testing::Test {
protected:
    // Every test starts with the test caller installed and at version 7; tests that switch
    // versions rely on this default.
    ObjectTest() {
        engine.caller = &caller;
        runAs(engine, 7);
    }

    // Each call appends a new AtomRef, even for a repeated name. names_ keeps the atom referenced
    // for the fixture's lifetime, so the returned raw pointer stays usable.
    NameAtom* name(const std::string& text) {
        names_.emplace_back(AtomRef::adopt(internText(engine.atoms, text)));
        return names_.back();
    }
    ScriptValue str(const char* text) { return makeString(engine, text); }
    static ScriptValue num(double x) { return ScriptValue::number(x); }
    ScriptValue object() { return ScriptValue::retainObject(newObject(engine)); }
    // useResolve is passed straight to getMember; passing false skips the __resolve fallback.
    ScriptValue get(const ScriptValue& target, const std::string& key, bool useResolve = true) {
        return getMember(engine, target.asObject(), name(key), useResolve);
    }
    void set(const ScriptValue& target, const std::string& key, const ScriptValue& value, uint32_t flags = 0) {
        setMember(engine, target.asObject(), name(key), value, flags);
    }
    double getNumber(const ScriptValue& target, const std::string& key) {
        return toNumber(engine, get(target, key), true);
    }
    std::string text(const ScriptValue& value) { return convertToString(engine, value); }
    // The prototype is set through the ordinary "__proto__" property, so every prototype change
    // goes through setMember.
    void setProto(const ScriptValue& target, const ScriptValue& proto) { set(target, "__proto__", proto); }
    // Enumerated names in the order a for-in loop would see them (last pushed first).
    std::string forIn(const ScriptValue& target) {
        std::vector<ScriptValue> pushed;
        enumerate(engine, target.asObject(), pushed);
        std::string out;
        // enumerate pushes names in the reverse of loop order, so walking pushed backwards yields
        // the for-in order.
        for (auto it = pushed.rbegin(); it != pushed.rend(); ++it) {
            if (!out.empty()) out += ",";
            out += text(*it);
        }
        return out;
    }

    ScriptEngine engine;
    TestCaller caller;

private:
    // Declared after engine, so it is destroyed first: the atoms are released while engine.atoms
    // still exists.
    std::vector<AtomRef> names_;
};

}  // namespace vexa::test
