#pragma once

#include "workcore_export.h"

#include "BaseObjectSignals.h"

class ProjectFile;

// Signal carrier of a file proxy. Besides the announcements of every base
// object it tells when the proxy's file was written or renamed. Libraries that
// cannot link the project model may read the proxy's absolute file name
// through the `absoluteFileName` property of this carrier.
class WORKCORE_EXPORT ProjectFileSignals : public BaseObjectSignals
{
    Q_OBJECT
    Q_PROPERTY(QString absoluteFileName READ absoluteFileName)

public:
    explicit ProjectFileSignals(ProjectFile* owner);

    QString absoluteFileName() const;

signals:
    void fileChanged();

private:
    ProjectFile* m_Owner;
};
