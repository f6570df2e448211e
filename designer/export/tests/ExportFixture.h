#pragma once

#include "ExportContext.h"
#include "PromptResponder.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

// Answers folder dialogs from a queue (empty: Cancel) and every message
// with OK, keeping what was asked.
class ExportPrompts : public PromptResponder
{
public:
    ExportPrompts();
    ~ExportPrompts() override;
    PromptAnswer answer(const PromptRequest& request) override;

    QStringList folders;
    QList<PromptRequest> asked;
    int folderDialogs() const;
    // The texts of the message boxes, in order.
    QStringList messages() const;

private:
    PromptResponder* m_Previous;
};

// Receives what an export hands to the desktop.
class DesktopRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};

// A data folder (libraries with the HAL, fatfs and board package, settings
// with the shipped templates) and a project "Demo" with generated, own and
// HAL sources and converted data, all in a temporary folder.
class ExportFixture : public ::testing::Test
{
protected:
    ExportFixture();
    ~ExportFixture() override;

    QString path(const QString& relative) const { return tmp.filePath(relative); }
    // Writes a file (making its folders) and gives its absolute path.
    QString write(const QString& relative, const QByteArray& content = "x") const;
    static QByteArray read(const QString& file);
    void addSource(const QString& relative, const QString& name);

    QTemporaryDir tmp;
    ExportContext context;
    ExportPrompts prompts;
    DesktopRecorder desktop;
};
