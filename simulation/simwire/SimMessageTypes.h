#pragma once

#include <QtGlobal>

// The message numbers of the designer-runner socket, both directions, and
// the value sets the messages carry. Both ends include this one header.

// Designer (host link) to runner.
namespace PortalMessageType {
enum : qint32 {
    Ping = 1,
    UpdateFile = 2,
    RemoveFile = 3,
    Build = 4,
    Run = 5,
    Stop = 6,
    Preview = 7,
    Create = 8,
    Destroy = 9,
    ChangeProperty = 10,
    StopAndClear = 11,
    RemoveAllFiles = 12,
    TouchSetXY = 13,
    TouchResetXY = 14,
    ReqSyncInt = 15,
    GlobalDefinitions = 16,
    FrameOk = 17,
    DataPath = 18,
    StopAndEmpty = 19,
    ChangeSort = 20,
    RootGlobalRect = 21,
    GlobalInt = 22,
};
} // namespace PortalMessageType

// Runner to designer.
namespace RunnerMessageType {
enum : qint32 {
    Ping = 1,
    Log = 2,
    BeginLog = 3,
    EndLog = 4,
    ClearLog = 5,
    BuildStatus = 6,
    ResSyncInt = 7,
    Graphics = 8,
    HandleTotals = 9,
    GpuAllocTotals = 10,
    BuildProgress = 11,
    WidgetGlobalRect = 12,
    EmulatorVersion = 13,
};
} // namespace RunnerMessageType

// Carried by buildStatus.
enum BuildStatus : qint32 {
    BuildSucceeded = 0,
    Building = 1,
    BuildFailed = 2,
    BuildPartial = 3,
};

// The kind of a log line (the designer's ErrorType).
namespace SimLogType {
enum : qint32 {
    Error = 0,
    Warning = 1,
    Message = 2
};
} // namespace SimLogType

// The largest length field either side accepts: the bytes after the length
// field, type included. A longer (or negative) length, or a length of 0,
// means the stream is corrupt and the connection is given up.
constexpr quint32 SimMessageMaxLength = 1048576;
