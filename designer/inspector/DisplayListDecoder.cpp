/*
 * Turns a display-list word into readable text from the layouts in the shared command table. A
 * chip mode is first reduced to an interface number, which toString maps to a generation bit. It
 * then sorts the word by its form and passes the matching row to rowText, which joins the texts
 * that fieldText makes. Nothing is kept between calls.
 */
#include "DisplayListDecoder.h"

#include "graphics/DisplayListCommandTable.h"

#include <QStringList>

#include <array>

using qb2xxemu::DisplayListCommandTable;
using qb2xxemu::DisplayListEntry;

namespace {

// Chip mode (low 8 bits) to interface: 0x00, 0x01 the first generation,
// 0x10 to 0x13 the second, everything else the third.
const std::array<int, 256> ChipModeInterfaces = [] {
    std::array<int, 256> table{};
    table.fill(DisplayListDecoder::ThirdGeneration);
    table[0x00] = table[0x01] = DisplayListDecoder::FirstGeneration;
    for (int mode = 0x10; mode <= 0x13; ++mode)
        table[size_t(mode)] = DisplayListDecoder::SecondGeneration;
    return table;
}();

uint8_t generationBit(int interface)
{
    // Any number but the first two counts as the third generation, so an unexpected interface
    // still decodes.
    switch (interface) {
    case DisplayListDecoder::FirstGeneration:
        return DisplayListCommandTable::First;
    case DisplayListDecoder::SecondGeneration:
        return DisplayListCommandTable::Second;
    default:
        return DisplayListCommandTable::Third;
    }
}

QString fieldText(const DisplayListCommandTable::Field& field, quint32 word)
{
    using F = DisplayListCommandTable::Field;
    const quint32 value = DisplayListEntry::bits(word, field.hi, field.lo);
    const QString name = QLatin1String(field.name);
    switch (field.kind) {
    // The sign comes from the field's own top bit: 0x1FF00 in a 17-bit field reads as -256.
    case F::Signed:
        return name + QLatin1Char('=') + QString::number(DisplayListEntry::signedBits(word, field.hi, field.lo));
    case F::Hex:
        return name + QStringLiteral("=0x") + QString::number(value, 16);
    case F::Named:
        // Values past the name list print as numbers, which also keeps the index inside names.
        return name + QLatin1Char('=')
            + (value < field.nameCount ? QLatin1String(field.names[value]) : QString::number(value));
    case F::Flag:
        // A clear flag gives an empty text, which rowText leaves out so that no stray comma
        // appears.
        return value ? name : QString();
    case F::Unsigned:
        break;
    }
    return name + QLatin1Char('=') + QString::number(value);
}

QString rowText(const DisplayListCommandTable::Row& row, quint32 word)
{
    QStringList parts;
    for (int i = 0; i < row.fieldCount; ++i) {
        const DisplayListCommandTable::Field& field = row.fields[i];
        // A negative whenBit means the field always applies. Otherwise one bit of the word selects
        // it, so layouts can differ within one opcode: 0x800010 shows flash=0x10 where 0x7FFFFF
        // shows an address.
        if (field.whenBit >= 0 && DisplayListEntry::bits(word, field.whenBit, field.whenBit) != field.whenValue)
            continue;
        const QString text = fieldText(field, word);
        if (!text.isEmpty())
            parts << text;
    }
    return QLatin1String(row.name) + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

int DisplayListDecoder::interfaceForChipMode(quint16 chipMode)
{
    return ChipModeInterfaces[chipMode & 0xFF];
}

QString DisplayListDecoder::toString(int interface, quint32 word)
{
    const uint8_t generation = generationBit(interface);
    const DisplayListEntry::Form form = DisplayListEntry::form(word);
    if (form == DisplayListEntry::Ignored)
        return QStringLiteral("(ignored word)");
    // The row is used without a null check, so the table must hold one for each vertex form.
    if (form != DisplayListEntry::Command)
        return rowText(*DisplayListCommandTable::vertex(form), word);

    const quint32 opcode = DisplayListEntry::opcode(word);
    if (opcode > DisplayListCommandTable::highestOpcode(generation))
        return QStringLiteral("(invalid entry %1)").arg(opcode);
    if (DisplayListCommandTable::isIgnoredOpcode(opcode, generation))
        return QStringLiteral("(ignored entry %1)").arg(opcode);
    if (const DisplayListCommandTable::Row* row = DisplayListCommandTable::command(opcode, generation))
        return rowText(*row, word);
    return QStringLiteral("(invalid entry %1)").arg(opcode);
}
