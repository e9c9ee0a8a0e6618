// The native classes of the core library and their dispatchers, by class number: the
// global functions (100), Object and Function (101), Date (103), Number (106), Boolean
// (107), Math with isNaN and isFinite (200), String (251) and Array (252). The library
// binds each method as a function object whose nativeData is the method number the
// dispatcher switches on.
#pragma once

#include <cstdint>

#include "script/native_call.h"

namespace vexa {

constexpr int32_t kGlobalFunctionsClass = 100;
constexpr int32_t kObjectClass = 101;
constexpr int32_t kDateClass = 103;
constexpr int32_t kNumberClass = 106;
constexpr int32_t kBooleanClass = 107;
constexpr int32_t kMathClass = 200;
constexpr int32_t kStringClass = 251;
constexpr int32_t kArrayClass = 252;

// escape 0, unescape 1, parseInt 2, parseFloat 3, trace 4.
void globalFunctionNatives(NativeCall& call);
// watch 0, unwatch 1, addProperty 2, valueOf 3, toString 4, hasOwnProperty 5,
// isPrototypeOf 6, isPropertyEnumerable 7, registerClass 8, the Object and Function
// constructor 9, call 10, apply 11, broadcastMessage 12.
void objectNatives(NativeCall& call);
// Local time: getFullYear 0, getYear 1, getMonth 2, getDate 3, getDay 4, getHours 5,
// getMinutes 6, getSeconds 7, getMilliseconds 8, setFullYear 9, setMonth 10, setDate 11,
// setHours 12, setMinutes 13, setSeconds 14, setMilliseconds 15; getTime 16 (also
// valueOf), setTime 17, getTimezoneOffset 18, toString 19, setYear 20; the UTC twins of
// 0-15 at 128-143; the constructor 256, Date.UTC 257.
void dateNatives(NativeCall& call);
// valueOf 0, toString 1, the constructor 2.
void numberNatives(NativeCall& call);
void booleanNatives(NativeCall& call);
// abs 0, min 1, max 2, sin 3, cos 4, atan2 5, tan 6, exp 7, log 8, sqrt 9, round 10,
// random 11, floor 12, ceil 13, atan 14, asin 15, acos 16, pow 17, isNaN 18, isFinite 19.
void mathNatives(NativeCall& call);
// The constructor 0, valueOf 1, toString 2, toUpperCase 3, toLowerCase 4, charAt 5,
// charCodeAt 6, concat 7, indexOf 8, lastIndexOf 9, slice 10, substring 11, split 12,
// substr 13, fromCharCode 14. The methods take `this` as a string as it is: the
// interpreter calls them on a string without a wrapper.
void stringNatives(NativeCall& call);
// The constructor 0, push 1, pop 2, concat 3, shift 4, unshift 5, slice 6, join 7,
// splice 8, toString 9, sort 10, reverse 11, sortOn 12.
void arrayNatives(NativeCall& call);

}  // namespace vexa
