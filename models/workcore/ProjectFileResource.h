#pragma once

#include "workcore_export.h"

#include "ProjectFile.h"

#include <functional>

// A file whose describing object is kept inside the project file itself (for
// example a hand-written C source). The object is attached while the resource
// is open and held aside while it is closed, and is never lost while the
// resource lives. Saving the file's contents is delegated to `m_SaveFunction`.
class WORKCORE_EXPORT ProjectFileResource : public ProjectFile
{
public:
    ProjectFileResource(const MetaLibrary* library, const QString& typeName, const QString& superTypeName);
    ~ProjectFileResource() override;

    using ProjectFile::externalise;
    using ProjectFile::internalise;
    using ProjectFile::open;

    void internalise(XmlElement& element) override;
    void externalise(QXmlStreamWriter& writer) override;

    // Calls the save function. The undo stack is marked clean and
    // `fileChanged` announced only when it reports success.
    bool save() override;

    void setObject(QSharedPointer<BaseObject> object) override;
    QString getObjectTypeName() override;
    void open() override;
    void close() override;
    QSharedPointer<BaseObject> getHiddenObject() override;

    static void registerMetaObjects(MetaLibrary* library);

    // Set by the owner of the resource (the code editor's save routine).
    std::function<bool()> m_SaveFunction;

protected:
    void targetChanged(const QString& target) override;

private:
    QSharedPointer<BaseObject> m_HiddenObject;
};
