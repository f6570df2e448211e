#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringBuilder>

#include <type_traits>

// Appends generated code to a text: the shape of a QTextStream on a QString
// (character strings are Latin-1, numbers in the C locale), without its
// formatting and buffering, which generated code never uses. A generation
// writes tens of thousands of small pieces.
class CodeStream
{
public:
    explicit CodeStream(QString* text)
        : m_Text(text)
    { }

    CodeStream& operator<<(QString const& text)
    {
        m_Text->append(text);
        return *this;
    }
    CodeStream& operator<<(QLatin1String text)
    {
        m_Text->append(text);
        return *this;
    }
    CodeStream& operator<<(char const* text)
    {
        m_Text->append(QLatin1String(text));
        return *this;
    }
    CodeStream& operator<<(char c)
    {
        m_Text->append(QLatin1Char(c));
        return *this;
    }
    CodeStream& operator<<(QChar c)
    {
        m_Text->append(c);
        return *this;
    }
    CodeStream& operator<<(QLatin1Char c)
    {
        m_Text->append(c);
        return *this;
    }
    template <typename A, typename B>
    CodeStream& operator<<(QStringBuilder<A, B> const& text)
    {
        *m_Text += text;
        return *this;
    }
    template <typename Number, typename = std::enable_if_t<std::is_integral<Number>::value>>
    CodeStream& operator<<(Number number)
    {
        m_Text->append(QString::number(number));
        return *this;
    }

private:
    QString* m_Text;
};
