// Script tests: assemble a block, queue it for a target object on a movie of some
// version, run the queues and compare what the block traced.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/interpreter/interpreter.h"
#include "script/native_call.h"
#include "script/objects/object_members.h"
#include "script/script_engine.h"
#include "script/values/conversions.h"
#include "script/values/string_values.h"
#include "support/action_blocks.h"

namespace vexa::test {

class TraceLines final : public TraceSink {
public:
    void trace(std::string_view text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

// The host's clocks (clock and the wall clock now, moved by the test) and seed, and a
// time-out clock that every reading advances by step. It counts the slow-script questions and gives the answer set.
class TestHost final : public ScriptHost {
public:
    uint32_t milliseconds() override { return clock; }
    uint32_t randomSeed() override { return seed; }
    double currentTime() override { return now; }
    uint32_t watchdogMilliseconds() override {
        time += step;
        return time;
    }
    bool askAbortScript() override {
        ++questions;
        if (onQuestion) onQuestion();
        return answers.empty() ? true : takeAnswer();
    }
    bool takeAnswer() {
        bool answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }

    uint32_t clock = 0;
    uint32_t seed = kDefaultRandomSeed;
    double now = kDefaultStartTime;
    uint32_t time = 1000;
    uint32_t step = 0;
    int questions = 0;
    std::vector<bool> answers;  // true: abort; when empty, abort
    std::function<void()> onQuestion;
};

using NativeBody = std::function<void(NativeCall&)>;

class ScriptTest : public ::testing::Test {
protected:
    ScriptTest() {
        interpreter.traceSink = &trace;
        interpreter.setHost(&host);
        clip = ScriptValue::retainObject(newObject(engine));
    }
    ActionMovie* movie(int version) {
        MovieRef& m = movies_[version];
        if (!m) m = MovieRef::adopt(newActionMovie(version));
        return m;
    }
    // Keeps a block's bytes for the life of the test (decoded blocks are cached by address).
    const std::vector<uint8_t>& keep(std::vector<uint8_t> bytes) {
        blocks_.push_back(std::move(bytes));
        return blocks_.back();
    }
    void queue(std::string_view text, int version = 7, ActionQueueKind kind = ActionQueueKind::Main,
               ScriptObject* target = nullptr) {
        const std::vector<uint8_t>& block = keep(actionBlock(text));
        interpreter.queueActions(kind, block.data(), static_cast<uint32_t>(block.size()), movie(version),
                                 target ? target : clip.asObject());
    }
    // Runs the block and gives the traced lines, one per line.
    std::string run(std::string_view text, int version = 7) {
        queue(text, version);
        interpreter.runActions();
        return traced();
    }
    // Runs raw bytes as a block.
    std::string runBytes(const std::vector<uint8_t>& bytes, int version = 7) {
        const std::vector<uint8_t>& block = keep(bytes);
        interpreter.queueActions(ActionQueueKind::Main, block.data(), static_cast<uint32_t>(block.size()),
                                 movie(version), clip.asObject());
        interpreter.runActions();
        return traced();
    }
    std::string traced() {
        std::string out;
        for (size_t i = 0; i < trace.lines.size(); ++i) out += (i ? "\n" : "") + trace.lines[i];
        trace.lines.clear();
        return out;
    }

    // A global native function; its body gets the call record.
    void defineNative(const std::string& name, NativeBody body) {
        natives().push_back(std::move(body));
        ScriptObject* function = newFunctionObject(engine);
        function->nativeFunction = &callNative;
        function->nativeData = static_cast<uint32_t>(natives().size() - 1);
        setGlobal(name, ScriptValue::retainObject(function));
    }
    void setGlobal(const std::string& name, const ScriptValue& value) {
        AtomRef atom = AtomRef::adopt(internText(engine.atoms, name));
        setMember(engine, engine.core.global, atom, value);
    }
    ScriptValue member(const ScriptValue& object, const std::string& name) {
        AtomRef atom = AtomRef::adopt(internText(engine.atoms, name));
        return getMember(engine, object.asObject(), atom, false);
    }
    std::string text(const ScriptValue& value) { return convertToString(engine, value); }

    ScriptEngine engine;
    ActionInterpreter interpreter{engine};
    TraceLines trace;
    TestHost host;
    ScriptValue clip;  // the target of queued blocks: a plain object standing in for a clip

private:
    static std::vector<NativeBody>& natives() {
        static std::vector<NativeBody> list;
        return list;
    }
    static void callNative(NativeCall& call) { natives()[call.method](call); }

    std::map<int, MovieRef> movies_;
    std::list<std::vector<uint8_t>> blocks_;
};

}  // namespace vexa::test
