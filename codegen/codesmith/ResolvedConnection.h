#pragma once

#include <Connection.h>

#include <QSharedPointer>
#include <QString>
#include <QUuid>

#include <deque>

class BaseObject;

// One wire of the document as a generation reads it: its kind, both ends as
// uuids and connector names, and the nodes the uuid lookup finds for them
// (null when missing). Read once per generation; the generation refers to
// it by address from then on, so it stays where it was read.
struct ResolvedConnection
{
    // Held by the document's connection container for the whole generation.
    Connection const* connection = nullptr;
    int kind = Connection::InvalidConnection;
    QUuid targetUuid;
    QUuid sourceUuid;

    // The connector names, read where the wire keeps them: the wires stay
    // unchanged for the whole generation, and a copy of each name would be
    // one more visit to memory per wire when it is released.
    QString const& targetConnector() const { return *m_TargetConnector; }
    QString const& sourceConnector() const { return *m_SourceConnector; }
    // Reads the wire's ends, the names where it keeps them as texts; a name
    // it keeps no text for is converted into `converted`, which must keep
    // it where it is for as long as this wire is read (wires keep texts
    // nearly always).
    void read(Connection const& wire, std::deque<QString>& converted)
    {
        connection = &wire;
        Connection::EndsInPlace const ends = wire.getEndsInPlace();
        kind = ends.type;
        targetUuid = ends.targetObject;
        sourceUuid = ends.sourceObject;
        m_TargetConnector = ends.targetConnector;
        m_SourceConnector = ends.sourceConnector;
        if (!m_TargetConnector || !m_SourceConnector) {
            Connection::Ends const copied = wire.getEnds();
            if (!m_TargetConnector) {
                converted.push_back(copied.targetConnector);
                m_TargetConnector = &converted.back();
            }
            if (!m_SourceConnector) {
                converted.push_back(copied.sourceConnector);
                m_SourceConnector = &converted.back();
            }
        }
    }

    // The objects the uuid lookup finds, held for the whole generation by
    // the node records (nodes of the document) or by the run (any other
    // object); null when missing.
    QSharedPointer<BaseObject> const* target = nullptr;
    QSharedPointer<BaseObject> const* source = nullptr;

    QSharedPointer<BaseObject> const& targetNode() const { return target ? *target : none(); }
    QSharedPointer<BaseObject> const& sourceNode() const { return source ? *source : none(); }

private:
    static QSharedPointer<BaseObject> const& none()
    {
        static QSharedPointer<BaseObject> const empty;
        return empty;
    }
    static QString const& noText()
    {
        static QString const empty;
        return empty;
    }

    QString const* m_TargetConnector = &noText();
    QString const* m_SourceConnector = &noText();
};
