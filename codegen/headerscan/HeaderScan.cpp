#include "HeaderScan.h"

#include "Annotation.h"
#include "AnnotationBuilder.h"
#include "AnnotationKeyword.h"
#include "QuotedText.h"
#include "ScanLog.h"
#include "TextPool.h"

#include <MetaVariable.h>

namespace {

const QString kEnum = QStringLiteral("enum");
const QString kDefine = QStringLiteral("define");

} // namespace

HeaderScan::HeaderScan(QHash<QString, int> const& keywords, AnnotationBuilder& builder, ScanLog& log, TextPool& pool)
    : m_Builder(builder)
    , m_Log(log)
    , m_Pool(pool)
{
    m_Keywords.reserve(static_cast<size_t>(keywords.size()));
    for (auto it = keywords.constBegin(); it != keywords.constEnd(); ++it)
        m_Keywords.emplace_back(it.key(), it.value());
}

bool HeaderScan::isWordChar(ushort c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool HeaderScan::isStop(ushort c)
{
    return c == ',' || c == '=' || c == ')';
}

void HeaderScan::scanText(QString const& text)
{
    m_Text = text.constData();
    int const size = text.size();
    int begin = 0;
    int line = 0;
    while (begin < size) {
        int newline = text.indexOf(QLatin1Char('\n'), begin);
        int const next = newline < 0 ? size : newline + 1;
        int end = newline < 0 ? size : newline;
        if (end > begin && at(end - 1) == '\r')
            --end;
        m_Log.setLine(line);
        scanLine(begin, end);
        begin = next;
        ++line;
    }
    if (m_InComment) {
        m_Log.warningAt(
            QStringLiteral("Comment is not closed; nothing after it is read"), m_CommentLine, m_CommentColumn);
    }
}

void HeaderScan::scanLine(int begin, int end)
{
    m_LineBegin = begin;
    m_Begin = begin;
    m_End = end;
    stripComments();
    m_Pos = m_Begin;
    for (Word word = readWord(); !word.isEmpty(); word = readWord())
        handleWord(word);
    closeLine();
}

void HeaderScan::closeLine()
{
    if (m_DescriptionFresh)
        m_DescriptionFresh = false;
    else
        m_Description = QString();
}

void HeaderScan::stripComments()
{
    if (m_InComment) {
        for (int i = m_Begin; i + 1 < m_End; ++i) {
            if (at(i) == '*' && at(i + 1) == '/') {
                m_Description += QLatin1Char('\n');
                m_Description.append(m_Text + m_Begin, i - m_Begin);
                m_DescriptionFresh = true;
                m_InComment = false;
                m_Begin = i + 2;
                return;
            }
        }
        m_Description += QLatin1Char('\n');
        m_Description.append(m_Text + m_Begin, m_End - m_Begin);
        m_DescriptionFresh = true;
        m_End = m_Begin;
        return;
    }

    bool wordMet = false;
    for (int i = m_Begin; i < m_End; ++i) {
        ushort const c = at(i);
        // Every character that matters here is '/' or below; the words
        // above it only decide whether a '#' still counts.
        if (c > '/') {
            wordMet = wordMet || isWordChar(c);
            continue;
        }
        if (c == '"') {
            // Comment markers inside quoted text are text.
            wordMet = true;
            i = QuotedText::skip(m_Text, i, m_End) - 1;
            continue;
        }
        if (c == '\'') {
            // A C character literal such as '"' opens no quoted text.
            int const close = characterLiteralEnd(i);
            if (close > i) {
                wordMet = true;
                i = close;
                continue;
            }
        }
        if (c == '/' && i + 1 < m_End) {
            ushort const d = at(i + 1);
            if (d == '/') {
                m_Description = QString(m_Text + i + 2, m_End - i - 2);
                m_DescriptionFresh = true;
                m_End = i;
                return;
            }
            if (d == '*') {
                bool closed = false;
                for (int j = i + 2; j + 1 < m_End && !closed; ++j)
                    closed = at(j) == '*' && at(j + 1) == '/';
                m_InComment = !closed;
                m_CommentLine = m_Log.line();
                m_CommentColumn = i - m_LineBegin;
                m_Description = QString(m_Text + i + 2, m_End - i - 2);
                m_DescriptionFresh = true;
                m_End = i;
                return;
            }
        }
        if (c == '#' && !wordMet) {
            bool const define
                = m_Builder.enumerationOpen() && i + 6 < m_End && QString::fromRawData(m_Text + i + 1, 6) == kDefine;
            if (!define) {
                m_End = m_Begin;
                return;
            }
        }
        if (isWordChar(c))
            wordMet = true;
    }
}

int HeaderScan::characterLiteralEnd(int begin) const
{
    if (begin + 2 < m_End && at(begin + 1) != '\\' && at(begin + 2) == '\'')
        return begin + 2;
    if (begin + 1 < m_End && at(begin + 1) == '\\') {
        for (int i = begin + 3; i < m_End && i <= begin + 5; ++i) {
            if (at(i) == '\'')
                return i;
        }
    }
    return begin;
}

HeaderScan::Word HeaderScan::readWord()
{
    while (m_Pos < m_End && !isWordChar(at(m_Pos)))
        ++m_Pos;
    Word word;
    word.begin = m_Pos;
    while (m_Pos < m_End && isWordChar(at(m_Pos)))
        ++m_Pos;
    word.length = m_Pos - word.begin;
    return word;
}

HeaderScan::Word HeaderScan::readWordBeforeStop()
{
    while (m_Pos < m_End && !isWordChar(at(m_Pos)) && !isStop(at(m_Pos)))
        ++m_Pos;
    Word word;
    word.begin = m_Pos;
    while (m_Pos < m_End && isWordChar(at(m_Pos)))
        ++m_Pos;
    word.length = m_Pos - word.begin;
    return word;
}

QString HeaderScan::wordText(Word const& word) const
{
    return QString(m_Text + word.begin, word.length);
}

QStringView HeaderScan::wordView(Word const& word) const
{
    return QStringView(m_Text + word.begin, word.length);
}

int HeaderScan::keywordOf(Word const& word, QString* text) const
{
    // Every keyword begins with KRO_; most words do not.
    if (word.length < 5 || at(word.begin) != 'K' || at(word.begin + 1) != 'R' || at(word.begin + 2) != 'O'
        || at(word.begin + 3) != '_')
        return KeywordNone;
    QStringView const view = wordView(word);
    for (auto const& keyword : m_Keywords) {
        if (keyword.first.size() == view.size() && keyword.first == view) {
            if (text)
                *text = keyword.first;
            return keyword.second;
        }
    }
    return KeywordNone;
}

void HeaderScan::handleWord(Word const& word)
{
    QString keywordText;
    int const keyword = keywordOf(word, &keywordText);
    if (keyword == KeywordNone)
        handleEnumerationWord(word);
    else
        handleAnnotation(keyword, keywordText);
}

void HeaderScan::handleEnumerationWord(Word const& word)
{
    if (!m_Builder.enumerationOpen())
        return;
    QString const text = QString::fromRawData(m_Text + word.begin, word.length);
    if (text == kEnum) {
        readWord();
        return;
    }
    if (text == kDefine) {
        Word const name = readWord();
        if (!name.isEmpty())
            m_Builder.appendEnumerationValue(wordText(name));
        m_Pos = m_End;
        return;
    }
    m_Builder.appendEnumerationValue(wordText(word));
    while (m_Pos < m_End && at(m_Pos) != ',')
        ++m_Pos;
}

void HeaderScan::handleAnnotation(int keyword, QString const& keywordText)
{
    auto column = [this] { return m_Pos - m_LineBegin; };

    while (m_Pos < m_End && at(m_Pos) != '(')
        ++m_Pos;
    if (m_Pos >= m_End) {
        m_Log.error(QStringLiteral("Expected '('"), column());
        return;
    }
    ++m_Pos;

    Annotation annotation(&m_Pool);
    annotation.keyword = keyword;
    annotation.keywordText = keywordText;
    readName(keyword, annotation.name);
    readAttributes(annotation.attributes);

    if (m_Stop != ')') {
        while (m_Pos < m_End && at(m_Pos) != ')')
            ++m_Pos;
        if (m_Pos >= m_End) {
            m_Log.error(QStringLiteral("Expected ')'"), column());
            return;
        }
    }
    ++m_Pos;

    annotation.description = m_Description;
    annotation.column = column();
    m_Builder.apply(annotation);

    for (auto const& leftover : annotation.attributes.leftovers()) {
        m_Log.warning(
            QStringLiteral("Unknown parameter '%1' (value '%2')").arg(leftover.first, leftover.second.toString()), 0);
    }
}

bool HeaderScan::readName(int keyword, QString& name)
{
    auto column = [this] { return m_Pos - m_LineBegin; };

    if (keyword == KeywordEnd)
        return true;

    if (keyword == KeywordType) {
        while (m_Pos < m_End && !isWordChar(at(m_Pos)) && !isStop(at(m_Pos)))
            ++m_Pos;
        int const begin = m_Pos;
        while (m_Pos < m_End && !isStop(at(m_Pos)))
            ++m_Pos;
        name = m_Pool.standardType(QStringView(m_Text + begin, m_Pos - begin));
    } else {
        Word const word = readWordBeforeStop();
        // The names of members repeat from object to object.
        name = isObjectKeyword(keyword) ? wordText(word) : m_Pool.intern(wordView(word));
        if (keyword != KeywordEnum && name.startsWith(QLatin1Char('_'))) {
            m_Log.error(
                QStringLiteral("Name '%1' cannot begin with reserved underscore character").arg(name), column());
            return false;
        }
        // A word changes under the symbol standardisation only when it
        // begins with a digit.
        if (!word.isEmpty() && at(word.begin) >= '0' && at(word.begin) <= '9')
            name = MetaVariable::standardizeSymbol(name);
        if (keyword != KeywordEnum && name.startsWith(QLatin1Char('_'))) {
            m_Log.error(QStringLiteral("Name '%1' cannot begin with invalid character").arg(name), column());
            return false;
        }
    }
    if (name.isEmpty()) {
        m_Log.error(QStringLiteral("Expected name"), column());
        return false;
    }
    return true;
}

void HeaderScan::moveToStop()
{
    while (m_Pos < m_End && !isStop(at(m_Pos)))
        ++m_Pos;
    m_Stop = m_Pos < m_End ? at(m_Pos) : 0;
}

void HeaderScan::readAttributes(AnnotationAttributes& attributes)
{
    auto column = [this] { return m_Pos - m_LineBegin; };

    moveToStop();
    while (m_Stop != ')') {
        if (m_Stop != ',') {
            m_Stop = 0;
            m_Log.error(QStringLiteral("Expected ')' or ','"), column());
            return;
        }
        ++m_Pos;
        Word const key = readWordBeforeStop();
        if (key.isEmpty()) {
            // The search for the closing parenthesis starts here.
            m_Stop = 0;
            m_Log.error(QStringLiteral("Expected identifier"), column());
            return;
        }
        moveToStop();
        if (m_Stop != '=') {
            attributes.insertBare(wordView(key));
            continue;
        }
        ++m_Pos;
        while (m_Pos < m_End && (at(m_Pos) == ' ' || at(m_Pos) == '\t' || at(m_Pos) == '\r' || at(m_Pos) == '\n'))
            ++m_Pos;
        if (m_Pos >= m_End) {
            m_Stop = 0;
            m_Log.error(QStringLiteral("Unexpected end of line"), column());
            return;
        }
        if (at(m_Pos) == '"') {
            // Most quoted values hold no escape: they are read in place.
            int close = m_Pos + 1;
            while (close < m_End && at(close) != '"' && at(close) != '\\')
                ++close;
            if (close < m_End && at(close) == '"') {
                attributes.insertView(wordView(key), QStringView(m_Text + m_Pos + 1, close - m_Pos - 1));
                m_Pos = close + 1;
            } else {
                QString text;
                bool closed = false;
                m_Pos = QuotedText::read(m_Text, m_Pos, m_End, text, closed);
                attributes.insertText(wordView(key), text);
            }
            moveToStop();
        } else {
            int const begin = m_Pos;
            moveToStop();
            attributes.insertView(wordView(key), QStringView(m_Text + begin, m_Pos - begin));
        }
    }
}
