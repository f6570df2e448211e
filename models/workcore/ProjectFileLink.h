#pragma once

#include "workcore_export.h"

#include "ProjectFile.h"

// A document that lives in a file of its own: a logic, actor, widget, page or
// application document, or a whole project file (a link of type
// `_ProjectRootLink`, which also carries the build target used inside the
// project it stands for). The link owns the undo stack of its document.
class WORKCORE_EXPORT ProjectFileLink : public ProjectFile
{
public:
    ProjectFileLink(const MetaLibrary* library, const QString& typeName, const QString& superTypeName);
    ~ProjectFileLink() override;

    using ProjectFile::externalise;
    using ProjectFile::internalise;
    using ProjectFile::open;

    void internalise(XmlElement& element) override;
    void externalise(QXmlStreamWriter& writer) override;
    void externalise(const QString& name, QXmlStreamWriter& writer) override;

    // Writes the attached document, raising its revision. The undo stack is
    // marked clean and `fileChanged` announced only when the file was written.
    bool save() override;

    void setObject(QSharedPointer<BaseObject> object) override;
    QString getObjectTypeName() override;

    // Opening a link that already holds its document does nothing; use
    // `reload` to read the file again.
    void open() override;
    void open(const QString& fileName) override;
    void close() override;

    // Reads the file again and replaces the attached document, dropping its
    // unsaved edits. When the file cannot be loaded the current document is
    // kept and false is returned.
    bool reload();

    QSharedPointer<BaseObject> getHiddenObject() override;

    static void registerMetaObjects(MetaLibrary* library);

protected:
    void targetChanged(const QString& target) override;
    void postInternaliseProperties() override;
    void connectSignals() override;

private:
    bool isRootLink() const;
    void reportCycle(const QString& fileName);
};
