#include "TextPool.h"

#include <MetaVariable.h>

#include <QHash>

namespace {

bool isWordStart(ushort c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isDigit(ushort c)
{
    return c >= '0' && c <= '9';
}

ushort unitAt(QLatin1String text, int i)
{
    return static_cast<uchar>(text.data()[i]);
}

ushort unitAt(QStringView text, int i)
{
    return text.at(i).unicode();
}

QString toText(QLatin1String text)
{
    return QString(text);
}

QString toText(QStringView text)
{
    return text.toString();
}

// One hash for a text whether it is held as bytes or as UTF-16, seeded per
// process as QHash is, so that texts chosen to collide cannot make the pool
// slow.
template <class Text>
uint hashOf(Text text)
{
    static uint const seed = static_cast<uint>(qGlobalQHashSeed());
    uint h = seed;
    int const size = static_cast<int>(text.size());
    for (int i = 0; i < size; ++i)
        h = (h ^ unitAt(text, i)) * 16777619u;
    return h ^ (h >> 15);
}

// Whether the type standardisation would return the text unchanged: words
// of letters, digits and '_' (the first character no digit) joined by single
// blanks, then optionally a blank and '*'s.
template <class Text>
bool isStandardType(Text text)
{
    int const size = static_cast<int>(text.size());
    int i = 0;
    while (i < size) {
        ushort const c = unitAt(text, i);
        if (isWordStart(c) || (i > 0 && isDigit(c))) {
            ++i;
            continue;
        }
        if (c != ' ' || i == 0 || i + 1 == size)
            return false;
        ushort const next = unitAt(text, i + 1);
        if (next == '*') {
            i += 2;
            while (i < size && unitAt(text, i) == '*')
                ++i;
            return i == size;
        }
        if (!isWordStart(next) && !isDigit(next))
            return false;
        ++i;
    }
    return true;
}

} // namespace

template <class Text>
QString TextPool::internText(Text text)
{
    if (text.isEmpty())
        return QString(QLatin1String(""));
    if (2 * (m_Count + 1) > m_Slots.size())
        grow();
    int const mask = m_Slots.size() - 1;
    for (int i = static_cast<int>(hashOf(text)) & mask;; i = (i + 1) & mask) {
        QString& slot = m_Slots[i];
        if (slot.isNull()) {
            slot = toText(text);
            ++m_Count;
            return slot;
        }
        if (slot == text)
            return slot;
    }
}

QString TextPool::intern(QLatin1String text)
{
    return internText(text);
}

QString TextPool::intern(QStringView text)
{
    return internText(text);
}

void TextPool::grow()
{
    QVector<QString> old;
    old.swap(m_Slots);
    m_Slots.resize(qMax(1024, 2 * old.size()));
    int const mask = m_Slots.size() - 1;
    for (QString& text : old) {
        if (text.isNull())
            continue;
        int i = static_cast<int>(hashOf(QStringView(text))) & mask;
        while (!m_Slots[i].isNull())
            i = (i + 1) & mask;
        m_Slots[i].swap(text);
    }
}

template <class Text>
QString TextPool::standardText(Text text)
{
    if (isStandardType(text))
        return intern(text);
    return intern(MetaVariable::standardizeType(toText(text)));
}

QString TextPool::standardType(QLatin1String text)
{
    return standardText(text);
}

QString TextPool::standardType(QStringView text)
{
    return standardText(text);
}
