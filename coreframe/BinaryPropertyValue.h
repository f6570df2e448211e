#pragma once

#include <cstdint>

// One integer of a fixed width, as written straight into the running
// program's memory. Which member is meant is told by a separate kind value
// (MetaVariable::BinaryKind); every member starts at the first byte.
union BinaryPropertyValue
{
    int64_t asInt64;
    int32_t asInt32;
    int16_t asInt16;
    int8_t asInt8;
    uint64_t asUInt64;
    uint32_t asUInt32;
    uint16_t asUInt16;
    uint8_t asUInt8;
};

static_assert(sizeof(BinaryPropertyValue) == 8, "BinaryPropertyValue is eight bytes");
