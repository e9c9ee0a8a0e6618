// The class registry: Object.registerClass links the name of an exported symbol to a
// constructor, kept by the script engine. Names compare as property names do: exactly
// for code of movies of version 7 and later, ignoring case before.
#pragma once

#include "script/script_engine.h"

namespace vexa {

// Links the name to the constructor, replacing an earlier link of the same name; a null
// or undefined constructor removes the link. false when memory runs out.
bool registerClass(ScriptEngine& engine, NameAtom* name, const ScriptValue& constructor);
// The constructor linked to the name; undefined when there is none. Clips made from an
// exported symbol are constructed with it; their movie's version tells whether names
// compare exactly.
ScriptValue registeredClass(ScriptEngine& engine, NameAtom* name);
ScriptValue registeredClass(ScriptEngine& engine, NameAtom* name, bool exact);

}  // namespace vexa
