#pragma once

#include <ErrorType.h>
#include <MetaLibrary.h>
#include <MetaParser.h>

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

// One message of the parser as received through its log signal.
struct ParserMessage
{
    QString file;
    ErrorType type;
    QString message;
    int line;
    int column;
};

std::ostream& operator<<(std::ostream& out, ParserMessage const& message);

// A catalogue, a parser on it and a folder for header files; records every
// message and every change of the application flag.
class ParserFixture : public ::testing::Test
{
protected:
    ParserFixture();

    // Writes `text` as UTF-8 to a header of that name in the folder.
    QString writeHeader(QString const& text, QString const& name = QStringLiteral("Test.h"));
    // Writes and reads a header; the messages of this reading only.
    bool parse(QString const& text, QString const& name = QStringLiteral("Test.h"));

    // The meta object the catalogue resolves a name to.
    template <class T>
    QSharedPointer<T const> meta(QString const& name) const
    {
        return library->get(name).dynamicCast<T const>();
    }

    // All messages as readable text, for failure output.
    QString messageText() const;

    QTemporaryDir dir;
    std::unique_ptr<MetaLibrary> library;
    std::unique_ptr<MetaParser> parser;
    QList<ParserMessage> messages;
    QList<bool> applicationChanges;
    QString path;
};
