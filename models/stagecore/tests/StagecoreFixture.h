#pragma once

#include <gtest/gtest.h>

#include "MetaLibrary.h"

#include <QSharedPointer>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class BaseObject;
class ContainerObject;
class WidgetDocument;

// A catalogue with the project, logic and screen models registered in the
// designer's order, plus the framework widget types of a pretend widget
// library that the upgrades know by name, and a temporary directory.
class StagecoreFixture : public ::testing::Test
{
protected:
    void SetUp() override;

    QString path(const QString& relative) const;
    static QString fixturePath(const QString& name);
    static QByteArray readFile(const QString& path);
    static void writeFile(const QString& path, const QByteArray& contents);

    // Loads a document file with no parent.
    QSharedPointer<BaseObject> load(const QString& path);
    // Loads a fixture after replacing `from` by `to` in its text.
    QSharedPointer<BaseObject> loadFixture(
        const QString& name, const QString& from = QString(), const QString& to = QString());

    // Saves `document`, loads it back and saves that again: true when the
    // loaded tree equals the saved one and both files are identical.
    ::testing::AssertionResult isFixedPoint(const QSharedPointer<BaseObject>& document);

    static QSharedPointer<BaseObject> byUuid(const QSharedPointer<BaseObject>& root, const QString& uuid);
    static QSharedPointer<ContainerObject> container(const QSharedPointer<BaseObject>& document, const QString& type);
    static QStringList childNames(const QSharedPointer<BaseObject>& parent);

    std::unique_ptr<MetaLibrary> m_Library;
    QTemporaryDir m_Dir;

private:
    int m_Saved = 0;
};

// The uuid text used by the fixtures: {00000000-0000-4000-8000-000000000NNN}.
QString fixtureUuid(int number);
