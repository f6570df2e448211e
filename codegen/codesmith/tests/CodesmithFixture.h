#pragma once

#include <BaseObject.h>
#include <LogicCodesmith.h>
#include <MetaLibrary.h>

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A catalogue as the designer has it: the document models registered and the
// widget framework's headers read, plus the test library Gauge.h. Records
// the warnings the renderers give.
class CodesmithFixture : public ::testing::Test
{
protected:
    CodesmithFixture();
    ~CodesmithFixture() override;

    // A fresh object of a catalogue type.
    QSharedPointer<BaseObject> create(QString const& type);

    // Writes a file into the test folder.
    QString writeFile(QString const& name, QString const& text);

    // Runs a program; its output, and its exit code (-1 when it did not end
    // normally).
    static QString run(QString const& program, QStringList const& arguments, int& exitCode);

    static QString frameworkDir();
    static QString fixturesDir();

    std::unique_ptr<MetaLibrary> library;
    std::unique_ptr<LogicCodesmith> codesmith;
    QStringList warnings;
    QTemporaryDir dir;
};
