#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QSharedPointer>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class BaseObject;
#include "MetaLibrary.h"

class ProjectFileLink;
class ProjectFileResource;
class ProjectFolder;

// A catalogue with the project model and a small document type
// (`TestDocument`: a container with a `text` and a `_revision`), and a
// temporary directory to hold projects. KRO30_LIBRARIES is unset for each test
// and restored afterwards.
class WorkcoreFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString path(const QString& relative) const;
    void setLibraryRoot(const QString& directory);

    // A root link for `projectFile` holding a new, empty project root.
    QSharedPointer<ProjectFileLink> newProject(const QString& projectFile);
    // An opened root link read from `projectFile`.
    QSharedPointer<ProjectFileLink> openProject(const QString& projectFile);
    static QSharedPointer<ProjectFolder> rootOf(const QSharedPointer<ProjectFileLink>& link);

    QSharedPointer<BaseObject> newDocument(const QString& text);
    // A link in `folder` for `fileName`, holding `document` when given.
    QSharedPointer<ProjectFileLink> addLink(const QSharedPointer<ProjectFolder>& folder, const QString& fileName,
        const QSharedPointer<BaseObject>& document = {});
    QSharedPointer<ProjectFileResource> addResource(
        const QSharedPointer<ProjectFolder>& folder, const QString& fileName, const QSharedPointer<BaseObject>& object);

    static QByteArray readFile(const QString& path);
    static void writeFile(const QString& path, const QByteArray& contents);

    std::unique_ptr<MetaLibrary> m_Library;
    QTemporaryDir m_Dir;

private:
    QByteArray m_SavedLibraries;
    bool m_HadLibraries = false;
};
