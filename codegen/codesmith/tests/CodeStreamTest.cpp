// The generator's text stream writes character strings as Latin-1 and
// numbers as QString::number does, whatever their length or value.
#include "CodeStream.h"

#include <gtest/gtest.h>

#include <QString>

#include <climits>
#include <string>

namespace {

TEST(CodeStreamTest, TextsOfEveryLengthArriveWhole)
{
    // Bytes above 127 stand for the Latin-1 characters of those codes.
    std::string const alphabet = "abcdefghijklmnopqrstuvwxyz0123456789 \t\n\xE9\x7F\xFF"
                                 "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (size_t length = 0; length <= alphabet.size(); ++length) {
        std::string const piece = alphabet.substr(alphabet.size() - length);
        QString const text = QString::fromLatin1(piece.data(), int(length));
        CodeStream out;
        // Pieces after a first odd one land at every alignment; texts and
        // character strings are copied in steps of their own.
        out << "x" << piece.c_str() << piece.c_str() << text << QStringView(text) << "(void *context)";
        EXPECT_EQ(out.take(), QStringLiteral("x") + text + text + text + text + QStringLiteral("(void *context)"))
            << length;
    }
}

TEST(CodeStreamTest, NumbersReadAsQStringNumberWritesThem)
{
    CodeStream out;
    QString expected;
    for (long long const number : {0LL, 7LL, -7LL, 10LL, 1234567LL, -1LL, LLONG_MAX, LLONG_MIN}) {
        out << number << ' ';
        expected += QString::number(number) + QLatin1Char(' ');
    }
    out << INT_MIN << ' ' << UINT_MAX << ' ' << ULLONG_MAX << ' ' << true;
    expected += QString::number(INT_MIN) + QLatin1Char(' ') + QString::number(UINT_MAX) + QLatin1Char(' ')
        + QString::number(ULLONG_MAX) + QLatin1Char(' ') + QString::number(true);
    EXPECT_EQ(out.take(), expected);
}

} // namespace
