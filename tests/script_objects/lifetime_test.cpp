#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "script/objects/property_table.h"
#include "script/values/clip_handle.h"
#include "script_objects/object_fixture.h"

namespace vexa {
namespace {

using test::makeFunction;

class Lifetime : public test::ObjectTest {
protected:
    static void countFinalizer(ScriptEngine&, ScriptObject*, uint32_t data) { finalized += static_cast<int>(data); }
    static inline int finalized = 0;
    int clipRecord = 0;
    void makeClip(ScriptObject* object) { object->clip = reinterpret_cast<DisplayObject*>(&clipRecord); }
};

TEST_F(Lifetime, LastReferenceDestroysAndFinalizesOnce) {
    finalized = 0;
    uint32_t before = engine.objectCount;
    {
        ScriptValue o = object();
        o.asObject()->finalizer = countFinalizer;
        o.asObject()->nativeData = 5;
        set(o, "child", object());
        set(o, "text", str("kept only here"));
        EXPECT_EQ(engine.objectCount, before + 2);
        ScriptValue copy = o;
        EXPECT_EQ(o.asObject()->scriptRefs, 2u);
        // Values reach the counts through the object's address: they must open the object.
        EXPECT_EQ(static_cast<void*>(objectCounts(o.asObject())),
                  static_cast<void*>(static_cast<ObjectCounts*>(o.asObject())));
    }
    EXPECT_EQ(finalized, 5);
    EXPECT_EQ(engine.objectCount, before);
}

TEST_F(Lifetime, InternalReferencesKeepObjectsAlive) {
    uint32_t before = engine.objectCount;
    ScriptObject* raw = newObject(engine);
    {
        ScriptValue o = ScriptValue::retainObject(raw);
        retainInternal(raw);
    }
    EXPECT_EQ(engine.objectCount, before + 1);
    releaseInternal(raw);
    EXPECT_EQ(engine.objectCount, before);
    // An object that was never referenced can be dropped at once.
    collectIfUnreferenced(newObject(engine));
    EXPECT_EQ(engine.objectCount, before);
}

TEST_F(Lifetime, PermanentObjectsIgnoreCounts) {
    uint32_t before = engine.objectCount;
    {
        ScriptValue o = object();
        o.asObject()->permanent = true;
    }
    EXPECT_EQ(engine.objectCount, before + 1);  // freed with the engine (the leak checker sees to it)
}

// Every path through which a script can tie objects into a cycle; the engine frees all
// of them when it goes away. The sanitizer build's leak checker guards this test.
TEST_F(Lifetime, CyclesLiveUntilTheEngineEnds) {
    auto engine2 = std::make_unique<ScriptEngine>();
    ScriptEngine& e = *engine2;
    {
        AtomRef a = AtomRef::adopt(internText(e.atoms, "a"));
        AtomRef p = AtomRef::adopt(internText(e.atoms, "__proto__"));
        ScriptValue x = ScriptValue::retainObject(newObject(e));
        ScriptValue y = ScriptValue::retainObject(newObject(e));
        setMember(e, x.asObject(), a, y);  // x.a = y, y.a = x
        setMember(e, y.asObject(), a, x);
        setMember(e, x.asObject(), p, x);  // a prototype cycle
        ScriptValue f = makeFunction(e, [](ScriptEngine&, ScriptObject*, std::vector<ScriptValue>&) { return ScriptValue(); });
        setMember(e, f.asObject(), a, f);  // a function that holds itself
        addAccessor(e, y.asObject(), a, f, y);                    // accessors holding their object
        watch(e, x.asObject(), a, x, y);                          // a watcher holding its object
        x.asObject()->primitive = y;                              // a wrapped value
        auto* body = static_cast<test::TestBody*>(f.asObject()->bytecodeBody);
        body->run = [x](ScriptEngine&, ScriptObject*, std::vector<ScriptValue>&) { return x; };  // a captured value
        ClipHandle* handle = clipHandleOf(e, y.asObject());
        setHandleStrong(handle, true);                            // a strong handle on itself
        setMember(e, y.asObject(), p, ScriptValue::retainClip(handle));
    }
    EXPECT_EQ(e.objectCount, 3u);
    engine2.reset();
}

TEST_F(Lifetime, LongChainsAreFreedWithoutDeepRecursion) {
    uint32_t before = engine.objectCount;
    {
        ScriptValue head = object();
        ScriptValue current = head;
        for (int i = 0; i < 200000; ++i) {
            ScriptValue next = object();
            set(current, "next", next);
            current = next;
        }
        EXPECT_EQ(engine.objectCount, before + 200001);
        current = ScriptValue();
    }
    EXPECT_EQ(engine.objectCount, before);
}

TEST_F(Lifetime, ClipHandlesOutliveTheirClip) {
    ScriptObject* clip = newObject(engine);
    makeClip(clip);
    ClipHandle* raw = clipHandleOf(engine, clip);
    ASSERT_EQ(clipHandleOf(engine, clip), raw);
    ScriptValue ref = ScriptValue::retainClip(raw);
    EXPECT_EQ(resolveClip(engine, raw), clip);
    // A clip's object ignores counts while it is a clip.
    { ScriptValue held = ScriptValue::retainObject(clip); }
    EXPECT_EQ(resolveClip(engine, raw), clip);
    uint32_t before = engine.objectCount;
    ScriptValue stillHeld = ScriptValue::retainObject(clip);
    endClipObject(clip);
    EXPECT_EQ(resolveClip(engine, raw), nullptr);
    EXPECT_EQ(engine.objectCount, before);  // a value still holds the object
    stillHeld = ScriptValue();
    EXPECT_EQ(engine.objectCount, before - 1);
    EXPECT_EQ(text(ref), "");
}

TEST_F(Lifetime, StrongHandlesHoldTheirObject) {
    uint32_t before = engine.objectCount;
    ScriptObject* raw = newObject(engine);
    ScriptValue ref = ScriptValue::retainClip(clipHandleOf(engine, raw));
    setHandleStrong(ref.asClip(), true);
    EXPECT_EQ(raw->internalRefs, 1u);
    EXPECT_EQ(engine.objectCount, before + 1);
    setHandleStrong(ref.asClip(), false);
    EXPECT_EQ(engine.objectCount, before);
    EXPECT_EQ(resolveClip(engine, ref.asClip()), nullptr);
}

TEST_F(Lifetime, DeepPrototypeChainsDestroyIteratively) {
    uint32_t before = engine.objectCount;
    {
        ScriptValue bottom = object();
        ScriptValue current = bottom;
        for (int i = 0; i < 100000; ++i) {
            ScriptValue next = object();
            setProto(next, current);
            current = next;
        }
        EXPECT_TRUE(get(current, "absent").isUndefined());
        EXPECT_TRUE(engine.abort);
        engine.abort = false;
    }
    EXPECT_EQ(engine.objectCount, before);
}

}  // namespace
}  // namespace vexa
