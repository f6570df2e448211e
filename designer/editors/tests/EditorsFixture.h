#pragma once

#include "PreviewHost.h"

#include <PanelCatalogue.h>
#include <PanelDocuments.h>

#include <gtest/gtest.h>

#include <QSharedPointer>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>

#include <memory>

class EditorTabs;
class ProjectFileLink;
class ProjectFileResource;

// Writes every request of the live preview down as one line of text.
class RecordingPreviewHost : public PreviewHost
{
public:
    void setRunState(RunState state) override;
    void setPreviewContainer(QSharedPointer<ContainerObject> container) override;
    void addPreviewInstance(QSharedPointer<BaseObject> instance) override;
    void setGlobalInt(const QString& name, int value) override;
    void suppressSyncInt() override;
    void resumeSyncInt() override;

    QStringList calls;
};

// A catalogue with the designer's types (C sources included), a project on
// a temporary folder, and the tab component over a tab widget of its own.
class EditorsFixture : public ::testing::Test
{
protected:
    EditorsFixture();
    ~EditorsFixture() override;

    MetaLibrary* library() const { return catalogue.library(); }
    // A C source of the project, with its text on disk; its proxy is not
    // opened.
    QSharedPointer<ProjectFileResource> addSource(const QString& fileName, const QByteArray& text);
    // Saves the project and opens it again from disk, every file closed.
    QSharedPointer<ProjectFileLink> reopen();
    static QByteArray readFile(const QString& path);
    static void settle();

    PanelCatalogue catalogue;
    PanelDocuments documents;
    QWidget window;
    QTabWidget* tabWidget;
    std::unique_ptr<EditorTabs> tabs;
};
