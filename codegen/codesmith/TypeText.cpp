/*
 * Takes C type texts apart by plain character scanning, without a real C parser. The array helpers
 * cut at the last bracket, isTypeText checks a whole text in one forward pass, and the remaining
 * two functions ask the metadata which type applies.
 */
#include "TypeText.h"

#include <MetaEnum.h>
#include <MetaLibrary.h>
#include <MetaObject.h>

QString arrayDeclarator(QString const& type, QString const& name)
{
    // In int[4] the bracket is at index 3: the text from there on is "[4]", which goes behind the
    // name.
    int const bracket = type.lastIndexOf(QLatin1Char('['));
    return bracket < 0 ? name : name + type.mid(bracket);
}

QString arrayPointerType(QString const& type)
{
    int const bracket = type.lastIndexOf(QLatin1Char('['));
    return bracket < 0 ? type : type.left(bracket) + QStringLiteral(" *");
}

QString arrayElementType(QString const& type)
{
    int const bracket = type.lastIndexOf(QLatin1Char('['));
    return bracket < 0 ? type : type.left(bracket);
}

QString const* valueTypeSource(MetaObject const& meta, MetaProperty const& property)
{
    return property.role == MetaProperty::RoleValue ? meta.findEditRole(MetaProperty::RoleType) : nullptr;
}

// Moves one index through the words, the stars and the array dimension in that order, and accepts
// the text only if the index reaches the end. For "int;" it stops at 3 of 4 and the answer is
// false.
bool isTypeText(QString const& text)
{
    auto isSpace = [](ushort c) { return c == ' ' || c == '\t'; };
    auto isLetter = [](ushort c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    auto isDigit = [](ushort c) { return c >= '0' && c <= '9'; };
    ushort const* c = text.utf16();
    int const size = text.size();
    int i = 0;
    auto skipSpace = [&] {
        while (i < size && isSpace(c[i]))
            ++i;
    };
    skipSpace();
    bool word = false;
    while (i < size && isLetter(c[i])) {
        while (i < size && (isLetter(c[i]) || isDigit(c[i])))
            ++i;
        word = true;
        skipSpace();
    }
    // Without a word only blanks pass; a lone "*" leaves the index at 0 and is refused.
    if (!word)
        return i == size;
    while (i < size && c[i] == '*') {
        ++i;
        skipSpace();
    }
    if (i < size && c[i] == '[') {
        ++i;
        skipSpace();
        int const digits = i;
        while (i < size && isDigit(c[i]))
            ++i;
        // An empty dimension, as in "int[]", is refused.
        if (i == digits)
            return false;
        skipSpace();
        if (i == size || c[i] != ']')
            return false;
        ++i;
        skipSpace();
    }
    return i == size;
}

QString simulationFieldType(MetaLibrary const* library, QString const& name)
{
    if (library && !name.isEmpty()) {
        // A name that is unknown or not an enumeration makes the cast null and falls through to
        // the name itself.
        if (auto enumeration = library->get(name).dynamicCast<MetaEnum const>())
            return enumeration->type;
    }
    return name;
}
