/*
 * Declares the two procedure tables and the parameter block through which a filter exchanges
 * recorded values with the host. A reader is opened on a PIDescriptorHandle with a zero-ended key
 * list, stepped through with getKeyProc, and each value is taken with the get procedure that
 * matches the type reported for it. A writer starts empty, is filled one key at a time through the
 * put procedures, and closing it hands back the finished descriptor handle through its out
 * parameter. PIDescriptorParameters carries both tables together with that handle and the play and
 * record modes.
 */
#pragma once
// Scripting descriptors: the parameters a filter records into an action and
// gets back when the action plays or the filter is repeated, read and written
// through the host's descriptor procedures.
#include "platform/ps/ps_basic.h"

using DescriptorKeyID = std::uint32_t;
using DescriptorTypeID = std::uint32_t;
using DescriptorEnumID = std::uint32_t;
using DescriptorEnumTypeID = std::uint32_t;
using DescriptorClassID = std::uint32_t;
using DescriptorUnitID = std::uint32_t;
// A descriptor as the host stores it: a host handle of the host's own format.
using PIDescriptorHandle = Handle;
// Zero-ended list of the keys a reader expects.
using DescriptorKeyIDArray = const DescriptorKeyID*;

// Declared here but never defined, so a reader or writer can only be passed back to the host
// procedures that made it.
struct PIOpaqueReadDescriptor;
using PIReadDescriptor = PIOpaqueReadDescriptor*;
struct PIOpaqueWriteDescriptor;
using PIWriteDescriptor = PIOpaqueWriteDescriptor*;

// Item types ('doub', 'long', 'enum', 'bool', 'Objc', 'TEXT').
constexpr DescriptorTypeID typeFloat = ps_code("doub");
// Each code comes from ps_code with the first character in the top byte, so 'long' is 0x6C6F6E67.
constexpr DescriptorTypeID typeInteger = ps_code("long");
constexpr DescriptorTypeID typeEnumerated = ps_code("enum");
constexpr DescriptorTypeID typeBoolean = ps_code("bool");
constexpr DescriptorTypeID typeObject = ps_code("Objc");
constexpr DescriptorTypeID typeChar = ps_code("TEXT");

// The count of 18 matches the procedures that follow the two leading count fields, from
// openReadDescriptorProc through getPinnedUnitFloatProc.
constexpr std::int16_t kCurrentReadDescriptorProcsVersion = 0;
constexpr std::int16_t kCurrentReadDescriptorProcsCount = 18;
struct ReadDescriptorProcs {
    std::int16_t readDescriptorProcsVersion;
    std::int16_t numReadDescriptorProcs;
    // keys lists the keys the caller expects and is ended by a zero entry.
    PIReadDescriptor (*openReadDescriptorProc)(PIDescriptorHandle descriptor, DescriptorKeyIDArray keys);
    OSErr (*closeReadDescriptorProc)(PIReadDescriptor reader);
    // False when no key is left; flags are the host's and may be ignored.
    Boolean (*getKeyProc)(PIReadDescriptor reader, DescriptorKeyID* key, DescriptorTypeID* type,
                          std::int32_t* flags);
    // The get procedures take no key argument: each reads the value of the key the reader stands
    // on after getKeyProc.
    OSErr (*getIntegerProc)(PIReadDescriptor reader, std::int32_t* value);
    OSErr (*getFloatProc)(PIReadDescriptor reader, double* value);
    OSErr (*getUnitFloatProc)(PIReadDescriptor reader, DescriptorUnitID* unit, double* value);
    OSErr (*getBooleanProc)(PIReadDescriptor reader, Boolean* value);
    // The text arrives in a host handle, whose bytes are reached through HandleProcs::lockProc.
    OSErr (*getTextProc)(PIReadDescriptor reader, Handle* text);
    OSErr (*getAliasProc)(PIReadDescriptor reader, Handle* alias);
    OSErr (*getEnumeratedProc)(PIReadDescriptor reader, DescriptorEnumID* value);
    OSErr (*getClassProc)(PIReadDescriptor reader, DescriptorClassID* type);
    OSErr (*getSimpleReferenceProc)(PIReadDescriptor reader, Handle* reference);
    // A nested object comes back as its class and a descriptor handle of its own, which can be
    // opened with openReadDescriptorProc.
    OSErr (*getObjectProc)(PIReadDescriptor reader, DescriptorClassID* type, PIDescriptorHandle* object);
    OSErr (*getCountProc)(PIReadDescriptor reader, std::uint32_t* count);
    // Writes into a caller buffer of capacity bytes.
    OSErr (*getStringProc)(PIReadDescriptor reader, char* text, std::uint32_t capacity);
    // The integer bounds are passed by value, while the float variants below take theirs by
    // pointer.
    OSErr (*getPinnedIntegerProc)(PIReadDescriptor reader, std::int32_t min, std::int32_t max, std::int32_t* value);
    OSErr (*getPinnedFloatProc)(PIReadDescriptor reader, const double* min, const double* max, double* value);
    OSErr (*getPinnedUnitFloatProc)(PIReadDescriptor reader, const double* min, const double* max,
                                    DescriptorUnitID* unit, double* value);
};

// The count of 16 matches the procedures after the two count fields, from openWriteDescriptorProc
// through putScopedObjectProc.
constexpr std::int16_t kCurrentWriteDescriptorProcsVersion = 0;
constexpr std::int16_t kCurrentWriteDescriptorProcsCount = 16;
struct WriteDescriptorProcs {
    std::int16_t writeDescriptorProcsVersion;
    std::int16_t numWriteDescriptorProcs;
    // Takes no arguments, so each writer starts empty.
    PIWriteDescriptor (*openWriteDescriptorProc)();
    // Closing a writer is what yields the descriptor handle, through the descriptor out parameter.
    OSErr (*closeWriteDescriptorProc)(PIWriteDescriptor writer, PIDescriptorHandle* descriptor);
    OSErr (*putIntegerProc)(PIWriteDescriptor writer, DescriptorKeyID key, std::int32_t value);
    // Floats go by pointer, unlike integers and booleans, which go by value.
    OSErr (*putFloatProc)(PIWriteDescriptor writer, DescriptorKeyID key, const double* value);
    OSErr (*putUnitFloatProc)(PIWriteDescriptor writer, DescriptorKeyID key, DescriptorUnitID unit,
                              const double* value);
    OSErr (*putBooleanProc)(PIWriteDescriptor writer, DescriptorKeyID key, Boolean value);
    OSErr (*putTextProc)(PIWriteDescriptor writer, DescriptorKeyID key, Handle text);
    OSErr (*putAliasProc)(PIWriteDescriptor writer, DescriptorKeyID key, Handle alias);
    // An enumerated value needs both its enumeration type and the value within that type.
    OSErr (*putEnumeratedProc)(PIWriteDescriptor writer, DescriptorKeyID key, DescriptorEnumTypeID type,
                               DescriptorEnumID value);
    OSErr (*putClassProc)(PIWriteDescriptor writer, DescriptorKeyID key, DescriptorClassID type);
    OSErr (*putSimpleReferenceProc)(PIWriteDescriptor writer, DescriptorKeyID key, Handle reference);
    // Nests a descriptor handle under key, tagged with its class.
    OSErr (*putObjectProc)(PIWriteDescriptor writer, DescriptorKeyID key, DescriptorClassID type,
                           PIDescriptorHandle object);
    OSErr (*putCountProc)(PIWriteDescriptor writer, DescriptorKeyID key, std::uint32_t count);
    OSErr (*putStringProc)(PIWriteDescriptor writer, DescriptorKeyID key, const char* text);
    OSErr (*putScopedClassProc)(PIWriteDescriptor writer, DescriptorKeyID key, DescriptorClassID type);
    OSErr (*putScopedObjectProc)(PIWriteDescriptor writer, DescriptorKeyID key, DescriptorClassID type,
                                 PIDescriptorHandle object);
};

// How the host plays the filter from an action, and how the filter wants to
// be recorded.
constexpr std::int32_t plugInDialogDontDisplay = 0;
constexpr std::int32_t plugInDialogDisplay = 1;
constexpr std::int32_t plugInDialogSilent = 2;
// The record values reuse 0 to 2, so plugInDialogOptional equals plugInDialogDontDisplay. Which
// meaning a number has depends on whether it sits in playInfo or recordInfo.
constexpr std::int32_t plugInDialogOptional = 0;
constexpr std::int32_t plugInDialogRequired = 1;
constexpr std::int32_t plugInDialogNone = 2;

constexpr std::int16_t kCurrentDescriptorParametersVersion = 0;
// playInfo takes the play constants and recordInfo the record constants. Both are int16 fields,
// while the constants are int32.
struct PIDescriptorParameters {
    std::int16_t descriptorParametersVersion;
    std::int16_t playInfo;
    std::int16_t recordInfo;
    // The handle read from when the filter plays, and the place for the handle a writer yields
    // when it closes.
    PIDescriptorHandle descriptor;
    WriteDescriptorProcs* writeDescriptorProcs;
    ReadDescriptorProcs* readDescriptorProcs;
};
