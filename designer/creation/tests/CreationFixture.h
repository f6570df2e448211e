#pragma once

#include <SettingsConverter.h>

#include <gtest/gtest.h>

#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

class BaseObject;
class MetaLibrary;
class ProjectFileLink;
class ProjectFolder;

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << "{ " << list.join(", ").toStdString() << " }";
}

// The designer's catalogue (project and document models, the shipped
// converter types) and a saved project "Demo.kro" in a temporary folder.
class CreationFixture : public ::testing::Test
{
protected:
    CreationFixture();
    ~CreationFixture() override;

    QString path(const QString& relative) const;
    QSharedPointer<ProjectFolder> root() const;
    // Names of the children of a container, sorted.
    static QStringList childNames(const QSharedPointer<BaseObject>& container);
    static void writeText(const QString& path, const QByteArray& text);
    static QByteArray readAll(const QString& path);
    // The project file read back: the file names its links store, sorted.
    QStringList storedFileNames() const;

    std::unique_ptr<MetaLibrary> library;
    SettingsConverter converters;
    QTemporaryDir dir;
    QSharedPointer<ProjectFileLink> project;
};
