/*
 * Turns a message body, without its type field, into one flat struct by reading the fields that
 * the type calls for. The order of the reads in each case is the wire format, so swapping two
 * lines misreads everything behind them. Failures are not checked per field but gathered from the
 * reader at the end; surplus bytes are ignored.
 */
#include "SimHostMessage.h"

#include "SimFieldReader.h"
#include "SimMessageTypes.h"

SimHostMessage SimHostMessage::decode(qint32 type, QByteArray const& body)
{
    SimHostMessage m;
    m.type = type;
    SimFieldReader r(body);
    switch (type) {
    case PortalMessageType::UpdateFile:
    case PortalMessageType::RemoveFile:
    case PortalMessageType::DataPath:
        m.path = r.string();
        break;
    case PortalMessageType::Create:
        m.uuid = r.string();
        m.typeName = r.string();
        m.kind = qint32(r.uint32());
        m.parentUuid = r.string();
        m.includes = r.stringList();
        // Reading without this check would mark a body that lacks the optional field as
        // incomplete. One to three stray bytes here still do.
        if (r.ok() && r.remaining() > 0)
            m.valuesFollowing = r.uint32();
        break;
    case PortalMessageType::Destroy:
        m.uuid = r.string();
        break;
    case PortalMessageType::ChangeProperty:
        m.uuid = r.string();
        m.property = r.string();
        m.cType = r.string();
        m.literal = r.string();
        m.binaryKind = r.int32();
        m.binaryValue = r.int64();
        break;
    case PortalMessageType::TouchSetXY:
        // The read has to stay although its result is dropped: it moves the cursor on to x.
        r.int32(); // the touch point's index: the designer drives point 0 only
        m.x = r.int32();
        m.y = r.int32();
        break;
    case PortalMessageType::ReqSyncInt:
        m.value = r.int32();
        break;
    case PortalMessageType::GlobalDefinitions:
        m.definitions = r.stringList();
        break;
    case PortalMessageType::ChangeSort:
        m.uuid = r.string();
        m.z = r.real();
        break;
    case PortalMessageType::RootGlobalRect:
        m.rect = r.rect();
        break;
    case PortalMessageType::GlobalInt:
        m.name = r.string();
        m.value = r.int32();
        break;
    default:
        // Messages without fields, and unknown ones.
        break;
    }
    m.complete = r.ok();
    return m;
}
