#include "CIdentifiers.h"

#include "NameSet.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

namespace {

char const* const kReservedNames[] = {
    // C11 keywords.
    "auto",
    "break",
    "case",
    "char",
    "const",
    "continue",
    "default",
    "do",
    "double",
    "else",
    "enum",
    "extern",
    "float",
    "for",
    "goto",
    "if",
    "inline",
    "int",
    "long",
    "register",
    "restrict",
    "return",
    "short",
    "signed",
    "sizeof",
    "static",
    "struct",
    "switch",
    "typedef",
    "union",
    "unsigned",
    "void",
    "volatile",
    "while",
    "_Alignas",
    "_Alignof",
    "_Atomic",
    "_Bool",
    "_Complex",
    "_Generic",
    "_Imaginary",
    "_Noreturn",
    "_Static_assert",
    "_Thread_local",
    // Common compiler keywords and predefined macros of GNU C.
    "asm",
    "typeof",
    "linux",
    "unix",
    "i386",
    // Macros and types of the C headers the generated code includes.
    "NULL",
    "bool",
    "true",
    "false",
    "offsetof",
    "assert",
    "errno",
    "EOF",
    "alignas",
    "alignof",
    "noreturn",
    "complex",
    "imaginary",
    "int8_t",
    "int16_t",
    "int32_t",
    "int64_t",
    "uint8_t",
    "uint16_t",
    "uint32_t",
    "uint64_t",
    "intptr_t",
    "uintptr_t",
    "intmax_t",
    "uintmax_t",
    "size_t",
    "ptrdiff_t",
    "wchar_t",
    "malloc",
    "calloc",
    "realloc",
    "free",
    "exit",
    "abort",
    // The framework's annotation and configuration macros.
    "KRO_LOGIC",
    "KRO_ACTOR",
    "KRO_WIDGET",
    "KRO_UI",
    "KRO_PAGE",
    "KRO_APPLICATION",
    "KRO_INPUT",
    "KRO_OUTPUT",
    "KRO_SLOT",
    "KRO_SIGNAL",
    "KRO_VARIABLE",
    "KRO_WRITER",
    "KRO_SYMBOL",
    "KRO_TYPE",
    "KRO_ENUM",
    "KRO_IDENTIFIER",
    "KRO_END",
    "KRO_FUNCTION",
    "KRO_METHOD",
    "KRO_UPDATE",
    "KRO_RENDER",
    "KRO_PARAMETER",
    "KRO_CATEGORY",
    "KRO_SIMULATION",
    // Members of the generated simulation wrapper.
    "Instance",
};

template <typename Set>
Set makeReservedNames()
{
    Set set;
    for (char const* name : kReservedNames)
        set.insert(QString::fromLatin1(name));
    return set;
}

bool isAsciiLetter(QChar c)
{
    ushort const u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isAsciiDigit(QChar c)
{
    ushort const u = c.unicode();
    return u >= '0' && u <= '9';
}

} // namespace

QString CIdentifiers::sanitize(QString const& text)
{
    // Most texts are identifiers already and are handed back as they are.
    // Every name a generation makes is sanitized: the characters after the
    // first are looked up in a table of those that stay as they are.
    static struct Kept
    {
        bool after[128] = {};
        Kept()
        {
            for (int u = 0; u < 128; ++u)
                after[u] = isAsciiLetter(QChar(u)) || isAsciiDigit(QChar(u)) || u == '_';
        }
    } const kept;
    ushort const* const c = reinterpret_cast<ushort const*>(text.constData());
    int const size = text.size();
    if (size == 0)
        return text;
    // '_' becomes itself.
    int i = isAsciiLetter(QChar(c[0])) || c[0] == '_' ? 1 : 0;
    if (i == 1) {
        while (i < size && c[i] < 128 && kept.after[c[i]])
            ++i;
        if (i == size)
            return text;
    }
    QString result = text;
    QChar* const out = result.data();
    for (; i < size; ++i) {
        if (!isAsciiLetter(out[i]) && !(i > 0 && isAsciiDigit(out[i])))
            out[i] = QLatin1Char('_');
    }
    return result;
}

QString CIdentifiers::annotatedName(QString const& text)
{
    // The parser refuses a name that begins with '_', which is what a
    // leading digit or any other leading character would become.
    if (!text.isEmpty() && isAsciiLetter(text.at(0)))
        return sanitize(text);
    return sanitize(QLatin1Char('N') + text);
}

bool CIdentifiers::isReserved(QString const& name)
{
    return isReserved(QStringView(name));
}

bool CIdentifiers::isReserved(QStringView name)
{
    // Asked for every name a generation makes, so kept in the faster set,
    // and most names are told apart by their first character or their
    // length alone.
    struct Reserved
    {
        NameSet names;
        bool first[128] = {};
        int longest = 0;
    };
    static Reserved const reserved = [] {
        Reserved made;
        made.names = makeReservedNames<NameSet>();
        for (char const* name : kReservedNames) {
            made.first[static_cast<uchar>(name[0]) & 0x7f] = true;
            made.longest = std::max(made.longest, static_cast<int>(std::strlen(name)));
        }
        return made;
    }();
    if (name.isEmpty() || name.size() > reserved.longest)
        return false;
    ushort const first = name.at(0).unicode();
    if (first < 128 && !reserved.first[first])
        return false;
    return reserved.names.contains(name);
}

QSet<QString> const& CIdentifiers::reservedNames()
{
    static QSet<QString> const names = makeReservedNames<QSet<QString>>();
    return names;
}

bool CIdentifiers::reservesNumberedNames()
{
    static bool const numbered = [] {
        for (char const* name : kReservedNames) {
            QLatin1String const text(name);
            int digits = 0;
            while (digits < text.size() && isAsciiDigit(QLatin1Char(text.at(text.size() - 1 - digits))))
                ++digits;
            if (digits > 0 && digits < text.size() && text.at(text.size() - 1 - digits) == QLatin1Char('_'))
                return true;
        }
        return false;
    }();
    return numbered;
}
