// Generated files are written atomically, reported when they cannot be
// written, and left alone when their text has not changed.
#include "GeneratedFileWriter.h"
#include "GeneratorFixture.h"
#include "LogicCodesmith.h"

#include <LogicDocument.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class GeneratedFileWriterTest : public GeneratorFixture
{ };

TEST_F(GeneratedFileWriterTest, UnchangedTextLeavesTheFileAlone)
{
    QString const file = path(QStringLiteral("Same.c"));
    EXPECT_EQ(GeneratedFileWriter::write(file, QStringLiteral("int a;\n")), GeneratedFileWriter::Result::Written);
    QDateTime const old = QDateTime::currentDateTimeUtc().addDays(-2);
    {
        QFile touch(file);
        ASSERT_TRUE(touch.open(QIODevice::ReadWrite));
        ASSERT_TRUE(touch.setFileTime(old, QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(GeneratedFileWriter::write(file, QStringLiteral("int a;\n")), GeneratedFileWriter::Result::Unchanged);
    EXPECT_EQ(QFileInfo(file).lastModified().toUTC().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    // Same size, other text: ASCII, then not.
    EXPECT_EQ(GeneratedFileWriter::write(file, QStringLiteral("int b;\n")), GeneratedFileWriter::Result::Written);
    EXPECT_EQ(
        GeneratedFileWriter::write(file, QString::fromUtf8("int \xC3\xA4;\n")), GeneratedFileWriter::Result::Written);
    EXPECT_EQ(readText(file), QString::fromUtf8("int \xC3\xA4;\n"));
    EXPECT_EQ(
        GeneratedFileWriter::write(file, QString::fromUtf8("int \xC3\xA4;\n")), GeneratedFileWriter::Result::Unchanged);
    EXPECT_EQ(
        GeneratedFileWriter::write(file, QString::fromUtf8("int \xC3\xB6;\n")), GeneratedFileWriter::Result::Written);
    EXPECT_EQ(GeneratedFileWriter::write(file, QString()), GeneratedFileWriter::Result::Written);
    EXPECT_EQ(GeneratedFileWriter::write(file, QString()), GeneratedFileWriter::Result::Unchanged);
    EXPECT_EQ(QFileInfo(file).size(), 0);
}

TEST_F(GeneratedFileWriterTest, LongTextIsComparedToItsLastCharacter)
{
    // Longer than one piece of the comparison, and not a whole number of
    // pieces.
    QString const file = path(QStringLiteral("Long.c"));
    QString text;
    for (int i = 0; text.size() < 40000; ++i)
        text += QStringLiteral("int value_%1 = %1;\n").arg(i);
    EXPECT_EQ(GeneratedFileWriter::write(file, text), GeneratedFileWriter::Result::Written);
    EXPECT_EQ(GeneratedFileWriter::write(file, text), GeneratedFileWriter::Result::Unchanged);
    QString changed = text;
    changed[changed.size() - 2] = QLatin1Char('7');
    QString const nonAscii = text.left(text.size() - 2) + QChar(0xE4) + QLatin1Char('\n');
    // A character beyond the first plane, a pair of surrogates, across the
    // pieces of the comparison (every length from one piece's end).
    QString const clef = QString::fromUcs4(U"\U0001D11E");
    // Plain ASCII again where the file holds more bytes than characters;
    // a NUL in the file where the text holds a character whose low byte is
    // NUL too.
    QString const asciiAgain = text.left(text.size() - 2) + QLatin1String("a\n");
    QString withNul = text;
    withNul[20000] = QChar(0);
    QString withHigh = text;
    withHigh[20000] = QChar(0x8000);
    QStringList texts{
        changed, text.left(text.size() - 1), text + QLatin1Char(' '), nonAscii, asciiAgain, withNul, withHigh, withNul};
    for (int before = 8185; before < 8195; ++before)
        texts << text.left(before) + clef + text.mid(before);
    texts << text;
    for (QString const& next : texts) {
        EXPECT_EQ(GeneratedFileWriter::write(file, next), GeneratedFileWriter::Result::Written);
        // The bytes themselves: a text read back ends at a NUL.
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), next.toUtf8());
        written.close();
        EXPECT_EQ(GeneratedFileWriter::write(file, next), GeneratedFileWriter::Result::Unchanged);
    }
}

TEST_F(GeneratedFileWriterTest, FileOfOtherBytesIsWrittenOver)
{
    // Forty characters: the comparison takes several at a time there.
    QString const row = QString(39, QLatin1Char('x')) + QLatin1Char('\n');
    auto rowWith = [&row](QChar character) {
        QString text = row;
        text[5] = character;
        return text;
    };
    auto bytesWith = [&row](char byte) {
        QByteArray bytes = row.toLatin1();
        bytes[5] = byte;
        return bytes;
    };
    struct Case
    {
        QByteArray before;
        QString text;
    };
    Case const cases[] = {
        // Shorter, longer, the same length with one byte other, a NUL more,
        // empty, and bytes the text's UTF-8 only starts with.
        {"int a;", "int a;\n"},
        {"int a;\n\n", "int a;\n"},
        {"int a;\r", "int a;\n"},
        {QByteArray("int a;\n\0", 8), "int a;\n"},
        {"", "int a;\n"},
        {"\xC3", "int a;\n"},
        {row.toLatin1().left(39), row},
        {row.toLatin1() + 'x', row},
        // A character beyond ASCII where the file holds a byte that a
        // character's low byte, or its byte clamped, would equal.
        {bytesWith('\xE4'), rowWith(QChar(0xE4))},
        {bytesWith('\x7F'), rowWith(QChar(0x100))},
        {bytesWith('\0'), rowWith(QChar(0x8000))},
        {bytesWith('\xFF'), rowWith(QChar(0xFFFF))},
    };
    QString const file = path(QStringLiteral("Other.c"));
    for (Case const& c : cases) {
        {
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(old.write(c.before), c.before.size());
        }
        EXPECT_EQ(GeneratedFileWriter::write(file, c.text), GeneratedFileWriter::Result::Written)
            << c.before.toHex().data();
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), c.text.toUtf8());
    }
    // The highest ASCII character is its own byte.
    EXPECT_EQ(GeneratedFileWriter::write(file, rowWith(QChar(0x7F))), GeneratedFileWriter::Result::Written);
    EXPECT_EQ(GeneratedFileWriter::write(file, rowWith(QChar(0x7F))), GeneratedFileWriter::Result::Unchanged);
}

TEST_F(GeneratedFileWriterTest, FileThatCannotBeReadIsWrittenOver)
{
    // Replaced whole, as any file of other text: whether it held the text
    // cannot be known.
    QString const file = path(QStringLiteral("Locked.c"));
    EXPECT_EQ(GeneratedFileWriter::write(file, QStringLiteral("int a;\n")), GeneratedFileWriter::Result::Written);
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::WriteOwner));
    QFile probe(file);
    if (probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "the file can be read without permission (a privileged user)";
    EXPECT_EQ(GeneratedFileWriter::write(file, QStringLiteral("int a;\n")), GeneratedFileWriter::Result::Written);
    // The new file keeps the old one's permissions.
    EXPECT_EQ(QFile::permissions(file) & QFileDevice::ReadOwner, 0);
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(readText(file), QStringLiteral("int a;\n"));
}

TEST_F(GeneratedFileWriterTest, DirectoryInThePlaceOfTheFileIsReported)
{
    QString const file = path(QStringLiteral("Folder.c"));
    ASSERT_TRUE(QDir().mkpath(file));
    QString error;
    EXPECT_EQ(GeneratedFileWriter::write(file, QString(), &error), GeneratedFileWriter::Result::Failed);
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(GeneratedFileWriterTest, FileThatCannotBeWrittenIsReported)
{
    QString error;
    EXPECT_EQ(GeneratedFileWriter::write(path(QStringLiteral("missing/dir/File.c")), QStringLiteral("x"), &error),
        GeneratedFileWriter::Result::Failed);
    EXPECT_FALSE(error.isEmpty());

    auto document = newDocument(QStringLiteral("_LogicDocument"));
    QString const source = path(QStringLiteral("missing/Doc.c"));
    QString const header = path(QStringLiteral("Doc.h"));
    messages.clear();
    QStringList cleared;
    QObject::connect(codesmith.get(), &LogicCodesmith::clearLog, [&](QString const& file) {
        cleared.append(file);
        EXPECT_TRUE(messages.isEmpty());
    });
    codesmith->generate(document, QStringLiteral("Doc"), source, header);
    EXPECT_EQ(cleared, QStringList{source});
    ASSERT_EQ(messages.size(), 1) << messageText().toStdString();
    EXPECT_EQ(messages.first().file, source);
    EXPECT_EQ(messages.first().type, ErrorTypeError);
    EXPECT_TRUE(messages.first().message.startsWith(QStringLiteral("Unable to write file '") + source));
    EXPECT_TRUE(readText(header).contains(QStringLiteral("#ifndef Doc__H")));
}

} // namespace
