// Action record codes. A code of 0x80 or above is followed by a 16-bit little-endian
// operand length; code 0 ends a block.
#pragma once

#include <cstdint>

namespace vexa {

// Each value is a record's one-byte code; the 0x80 bit alone decides whether a 16-bit operand
// length follows, so the codes up to opExtends have no operands and those from opGotoFrame on have
// them.
enum ActionOpcode : uint8_t {
    opEnd = 0x00,
    opNextFrame = 0x04,
    opPrevFrame = 0x05,
    opPlay = 0x06,
    opStop = 0x07,
    opToggleQuality = 0x08,
    opStopSounds = 0x09,
    opAdd = 0x0a,
    opSubtract = 0x0b,
    opMultiply = 0x0c,
    opDivide = 0x0d,
    opEquals = 0x0e,
    opLess = 0x0f,
    opAnd = 0x10,
    opOr = 0x11,
    opNot = 0x12,
    opStringEquals = 0x13,
    opStringLength = 0x14,
    opStringExtract = 0x15,
    opPop = 0x17,
    opToInteger = 0x18,
    opGetVariable = 0x1c,
    opSetVariable = 0x1d,
    // At 0x20, below 0x80, this record has no operand bytes, unlike opSetTarget at 0x8b, which
    // carries a length-prefixed operand.
    opSetTarget2 = 0x20,
    opStringAdd = 0x21,
    opGetProperty = 0x22,
    opSetProperty = 0x23,
    opCloneSprite = 0x24,
    opRemoveSprite = 0x25,
    opTrace = 0x26,
    opStartDrag = 0x27,
    opEndDrag = 0x28,
    opStringLess = 0x29,
    opThrow = 0x2a,
    opCastOp = 0x2b,
    opImplementsOp = 0x2c,
    opRandomNumber = 0x30,
    opMBStringLength = 0x31,
    opCharToAscii = 0x32,
    opAsciiToChar = 0x33,
    opGetTime = 0x34,
    opMBStringExtract = 0x35,
    opMBCharToAscii = 0x36,
    opMBAsciiToChar = 0x37,
    opDelete = 0x3a,
    opDelete2 = 0x3b,
    opDefineLocal = 0x3c,
    opCallFunction = 0x3d,
    opReturn = 0x3e,
    opModulo = 0x3f,
    opNewObject = 0x40,
    opDefineLocal2 = 0x41,
    opInitArray = 0x42,
    opInitObject = 0x43,
    opTypeOf = 0x44,
    opTargetPath = 0x45,
    opEnumerate = 0x46,
    opAdd2 = 0x47,
    opLess2 = 0x48,
    opEquals2 = 0x49,
    opToNumber = 0x4a,
    opToString = 0x4b,
    opPushDuplicate = 0x4c,
    opStackSwap = 0x4d,
    opGetMember = 0x4e,
    opSetMember = 0x4f,
    opIncrement = 0x50,
    opDecrement = 0x51,
    opCallMethod = 0x52,
    opNewMethod = 0x53,
    opInstanceOf = 0x54,
    opEnumerate2 = 0x55,
    opBitAnd = 0x60,
    opBitOr = 0x61,
    opBitXor = 0x62,
    opBitLShift = 0x63,
    opBitRShift = 0x64,
    opBitURShift = 0x65,
    opStrictEquals = 0x66,
    opGreater = 0x67,
    opStringGreater = 0x68,
    opExtends = 0x69,
    // Every code from here on is 0x80 or above, so passing over any of these records means reading
    // the two little-endian length bytes after the code and skipping that many bytes.
    opGotoFrame = 0x81,
    opGetURL = 0x83,
    opStoreRegister = 0x87,
    opConstantPool = 0x88,
    opStrictMode = 0x89,
    opWaitForFrame = 0x8a,
    opSetTarget = 0x8b,
    opGoToLabel = 0x8c,
    opWaitForFrame2 = 0x8d,
    opDefineFunction2 = 0x8e,
    opTry = 0x8f,
    opWith = 0x94,
    opPush = 0x96,
    opJump = 0x99,
    opGetURL2 = 0x9a,
    opDefineFunction = 0x9b,
    opIf = 0x9d,
    opCall = 0x9e,
    opGotoFrame2 = 0x9f,
};

// Push item types.
enum PushItemType : uint8_t {
    // Type codes of the items inside an opPush operand, numbered 0 to 9 with no gaps.
    kPushString = 0,
    kPushFloat = 1,
    kPushNull = 2,
    kPushUndefined = 3,
    kPushRegister = 4,
    kPushBoolean = 5,
    kPushDouble = 6,
    kPushInteger = 7,
    kPushConstant8 = 8,
    kPushConstant16 = 9,
};

// opDefineFunction2 flags.
constexpr uint16_t kFunctionPreloadThis = 0x0001;
// The opDefineFunction2 flags are distinct bits of one 16-bit field and combine by bitwise or; for
// this, arguments and super, each preload bit sits directly below its suppress bit.
constexpr uint16_t kFunctionSuppressThis = 0x0002;
constexpr uint16_t kFunctionPreloadArguments = 0x0004;
constexpr uint16_t kFunctionSuppressArguments = 0x0008;
constexpr uint16_t kFunctionPreloadSuper = 0x0010;
constexpr uint16_t kFunctionSuppressSuper = 0x0020;
constexpr uint16_t kFunctionPreloadRoot = 0x0040;
constexpr uint16_t kFunctionPreloadParent = 0x0080;
constexpr uint16_t kFunctionPreloadGlobal = 0x0100;

// opTry flags.
constexpr uint8_t kTryHasCatch = 0x01;
// The opTry flags are distinct bits of one byte, so a record may have a catch, a finally, or both.
constexpr uint8_t kTryHasFinally = 0x02;
constexpr uint8_t kTryCatchInRegister = 0x04;

}  // namespace vexa
