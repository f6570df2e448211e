/*
 * Feeds header texts to a real parser and records what it reports. The constructor connects the
 * parser's signals to two lists, and parse() writes the text, empties `messages` and only then
 * reads the file, so the list describes that reading alone. Tests that call parseFile() directly
 * have to clear it themselves.
 */
#include "ParserFixture.h"

#include <QFile>

std::ostream& operator<<(std::ostream& out, ParserMessage const& message)
{
    return out << message.type << " " << message.line << ":" << message.column << " " << message.message.toStdString();
}

ParserFixture::ParserFixture()
    : library(std::make_unique<MetaLibrary>())
    , parser(std::make_unique<MetaParser>(library.get()))
{
    QObject::connect(parser.get(), &MetaParser::log,
        [this](QString const& file, ErrorType type, QString const& message, int line, int column) {
            messages.append({file, type, message, line, column});
        });
    // Nothing here clears this list, so it holds the whole history of a test.
    QObject::connect(
        parser.get(), &MetaParser::applicationChanged, [this](bool present) { applicationChanges.append(present); });
}

QString ParserFixture::writeHeader(QString const& text, QString const& name)
{
    QString const file = dir.filePath(name);
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text.toUtf8());
    return file;
}

bool ParserFixture::parse(QString const& text, QString const& name)
{
    path = writeHeader(text, name);
    messages.clear();
    return parser->parseFile(path);
}

QString ParserFixture::messageText() const
{
    QString text;
    for (ParserMessage const& m : messages)
        text += QStringLiteral("%1 %2:%3 %4\n").arg(m.type).arg(m.line).arg(m.column).arg(m.message);
    return text;
}
