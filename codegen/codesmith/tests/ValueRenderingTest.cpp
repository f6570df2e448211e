// Property values as C type and literal, and as binary values for the
// running program; values that name library functions or enumeration
// values are taken only when they are exactly that.
#include "CodesmithFixture.h"

#include <MetaObject.h>
#include <TypeText.h>

#include <QColor>

namespace {

// One row of the table: a probe property, the value given to it, and what both renderings must
// make of it.
struct ValueCase
{
    // Also becomes the test's name, so it must be unique in the table and use only letters, digits
    // and underscores.
    const char* name;
    const char* property;
    // Invalid: the type's default.
    QVariant value;
    const char* type;
    const char* literal;
    // The kind makeBinary must report. Rows with kind 0 all expect a binary value of 0, but a 0
    // alone proves nothing: BoolText has kind 8 and value 0.
    int kind;
    // All 64 bits of the result. Narrow negative values are not sign-extended: -5 as a 16-bit
    // value is 0x10000 - 5 = 0xFFFB.
    quint64 binary;
    // Whether makeLiteral must leave at least one warning; the check runs before makeBinary is
    // called.
    bool warns;
};

// The test framework finds this by argument-dependent lookup, so it has to stay in the namespace
// of ValueCase. Without it a failing row would be printed as raw bytes.
void PrintTo(ValueCase const& c, std::ostream* out)
{
    *out << c.name;
}

class ValueRenderingTest
    : public CodesmithFixture
    , public ::testing::WithParamInterface<ValueCase>
{ };

// Renders the same property twice, first as C text and then as a binary value, so that one row
// holds both to the same input.
TEST_P(ValueRenderingTest, LiteralAndBinary)
{
    ValueCase const& c = GetParam();
    QSharedPointer<BaseObject> probe = create("Gauge_Probe");
    if (c.value.isValid())
        probe->setProperty(QString::fromLatin1(c.property), c.value);

    QString type;
    QString literal;
    LogicCodesmith::makeLiteral(library.get(), type, literal, probe, QString::fromLatin1(c.property));
    EXPECT_EQ(type, QString::fromUtf8(c.type));
    EXPECT_EQ(literal, QString::fromUtf8(c.literal));
    EXPECT_EQ(!warnings.isEmpty(), c.warns) << warnings.join('\n').toStdString();

    // No row expects -1, so a kind left unset fails.
    int kind = -1;
    BinaryPropertyValue binary;
    // Filled with a pattern so that bytes left unwritten show up. Int16Default must end as 0xFFFB,
    // not as 0xDEADBEEFDEADFFFB, and rows of kind 0 must end as plain 0.
    binary.asUInt64 = 0xDEADBEEFDEADBEEFull;
    LogicCodesmith::makeBinary(library.get(), kind, binary, probe, QString::fromLatin1(c.property));
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(binary.asUInt64, c.binary);
}

// Contains double quotes, which the C literal has to escape.
const QString kQuoted = QString::fromUtf8("say \"hi\"");

// Fixed-point rows scale by 65536: 2.5 is 2 * 65536 + 32768 = 163840. For -1.25 the minus stands
// before the whole sum, 65536 + 16384 = 81920, and the 32-bit pattern is 0x100000000 - 0x14000 =
// 0xFFFEC000. A set joined by '|' is accepted for "flags" but refused for "style". Refused texts
// give a zero value with a remark and a warning, while a missing type gives a remark without one.
// Gauge_Style is refused as a font because being a known name is not enough; it must be a
// function.
INSTANTIATE_TEST_SUITE_P(Table, ValueRenderingTest,
    ::testing::Values(ValueCase{"Int16Default", "i16", QVariant(), "vx_int16_t", "-5", 3, 0xFFFB, false},
        ValueCase{"UInt16", "u16", 5, "vx_uint16_t", "5U", 7, 5, false},
        ValueCase{"BoolTrue", "flag", true, "vx_bool_t", "1", 8, 1, false},
        ValueCase{"BoolText", "flag", "false", "vx_bool_t", "0", 8, 0, false},
        ValueCase{"Colour", "colour", QColor(255, 0, 0), "vx_rgb32_t", "0xff0000UL", 6, 0xFF0000, false},
        ValueCase{"Fixed", "fixed", 2.5, "vx_fixed16_t", "(2L * (1L << 16) + 0x8000L)", 2, 163840, false},
        ValueCase{
            "FixedNegative", "fixed", -1.25, "vx_fixed16_t", "-(1L * (1L << 16) + 0x4000L)", 2, 0xFFFEC000, false},
        ValueCase{"Text", "text", kQuoted, "char *", "\"say \\\"hi\\\"\"", 0, 0, false},
        ValueCase{"Float", "ratio", 1.5, "float", "1.5f", 0, 0, false},
        ValueCase{"Double", "precise", 2, "double", "2.0", 0, 0, false},
        ValueCase{"Int64", "big", "9000000000", "int64_t", "9000000000LL", 1, 9000000000ull, false},
        ValueCase{"Struct", "rect", "1, 2", "Vx_Kro_Rect16", "(Vx_Kro_Rect16){ 0 }", 0, 0, false},
        ValueCase{"EnumDefault", "style", QVariant(), "vx_uint8_t", "GAUGE_FLAT", 0, 0, false},
        ValueCase{"EnumTrimmed", "style", " GAUGE_ROUND ", "vx_uint8_t", "GAUGE_ROUND", 0, 0, false},
        ValueCase{"EnumZero", "style", "0", "vx_uint8_t", "0", 0, 0, false},
        ValueCase{"EnumEmpty", "style", "", "vx_uint8_t", "0", 0, 0, false},
        ValueCase{"EnumCode", "style", "GAUGE_ROUND); abort(", "vx_uint8_t", "0 /* invalid value */", 0, 0, true},
        ValueCase{
            "EnumNotAFlagSet", "style", "GAUGE_FLAT|GAUGE_ROUND", "vx_uint8_t", "0 /* invalid value */", 0, 0, true},
        ValueCase{
            "FlagSet", "flags", "GAUGE_LABEL|GAUGE_TICKS", "vx_uint8_t", "GAUGE_LABEL | GAUGE_TICKS", 0, 0, false},
        ValueCase{"FlagSetWithZero", "flags", "GAUGE_TICKS | 0", "vx_uint8_t", "GAUGE_TICKS | 0", 0, 0, false},
        ValueCase{"FlagSetWithCode", "flags", "GAUGE_LABEL | system(\"x\")", "vx_uint8_t", "0 /* invalid value */", 0,
            0, true},
        ValueCase{"LibraryFunction", "font", "Gauge_Font_Large", "Gauge_Font", "Gauge_Font_Large()", 0, 0, false},
        ValueCase{"LibraryFunctionParenthesis", "font", " Gauge_Font_Large( ", "Gauge_Font", "Gauge_Font_Large()", 0, 0,
            false},
        ValueCase{"LibraryEmpty", "font", "", "Gauge_Font", "0", 0, 0, false},
        ValueCase{"LibraryZero", "font", "0", "Gauge_Font", "0", 0, 0, false},
        ValueCase{"LibraryUnknownFunction", "font", "abort", "Gauge_Font", "0 /* invalid value */", 0, 0, true},
        ValueCase{"LibraryCode", "font", "Gauge_Font_Large(); system(\"rm -rf /\")", "Gauge_Font",
            "0 /* invalid value */", 0, 0, true},
        ValueCase{"LibraryTypeName", "font", "Gauge_Style", "Gauge_Font", "0 /* invalid value */", 0, 0, true},
        ValueCase{"LibraryStructEmpty", "point", QVariant(), "Gauge_Point", "(Gauge_Point){ 0 }", 0, 0, false},
        ValueCase{"LibraryStruct", "point", "Gauge_Point_Centre", "Gauge_Point", "Gauge_Point_Centre()", 0, 0, false},
        ValueCase{
            "LibraryStructCode", "point", "x;y", "Gauge_Point", "(Gauge_Point){ 0 } /* invalid value */", 0, 0, true},
        ValueCase{"TypeMissing", "unknown", 3, "Missing_t /* Type missing */", "0 /* Type missing */", 0, 0, false},
        ValueCase{"NoSuchProperty", "nothing", 3, " /* Type missing */", "0 /* Type missing */", 0, 0, false}),
    [](::testing::TestParamInfo<ValueCase> const& info) { return std::string(info.param.name); });

using ValueRulesTest = CodesmithFixture;

// Covers whole arrays, single elements named as "property:index", and property names that contain
// a colon themselves.
TEST_F(ValueRulesTest, ArraysAndElementReferences)
{
    QSharedPointer<BaseObject> probe = create("Gauge_Probe");
    probe->setProperty("values", QVariantList{1, 2});

    QString type;
    QString literal;
    // The value is handed over here instead of being looked up by name. The type that comes back
    // is the element's, without brackets.
    LogicCodesmith::makeLiteral(library.get(), type, literal, probe, "values", false, probe->getProperty("values"));
    EXPECT_EQ(type, "vx_int16_t");
    EXPECT_EQ(literal, "{ 1, 2, }");

    // Both texts are emptied before each reuse, so that an earlier result cannot satisfy a later
    // check.
    type.clear();
    literal.clear();
    LogicCodesmith::makeLiteral(library.get(), type, literal, probe, "values", false, QVariantList());
    EXPECT_EQ(literal, "{ }");

    struct Reference
    {
        const char* property;
        const char* literal;
    };
    // With the values 1 and 2, index 1 gives 2. An index that is not a number reads as 0 and gives
    // the first element, and anything after a second colon is ignored. Indexes 2 and -1 lie
    // outside the array and give a marked 0, still with the element's type.
    for (Reference const& r : {Reference{"values:1", "2"}, Reference{"values:x", "1"}, Reference{"values:1:extra", "2"},
             Reference{"values:2", "0 /* Invalid array index */"},
             Reference{"values:-1", "0 /* Invalid array index */"}}) {
        type.clear();
        literal.clear();
        LogicCodesmith::makeLiteral(library.get(), type, literal, probe, QString::fromLatin1(r.property));
        EXPECT_EQ(literal, QString::fromLatin1(r.literal)) << r.property;
        EXPECT_EQ(type, "vx_int16_t") << r.property;
    }

    // A name with ':' that the type has itself is not split.
    QSharedPointer<MetaObject> meta = library->clone("Gauge_Probe");
    // A copy of the probe's entry gets the extra property and is registered under a name of its
    // own, so the probe's entry stays as it was.
    meta->properties["a:1"].type = QStringLiteral("vx_uint16_t");
    library->add("test", "Gauge_Colon", meta);
    QSharedPointer<BaseObject> colon = create("Gauge_Colon");
    colon->setProperty("a:1", 7);
    type.clear();
    literal.clear();
    LogicCodesmith::makeLiteral(library.get(), type, literal, colon, "a:1");
    EXPECT_EQ(type, "vx_uint16_t");
    EXPECT_EQ(literal, "7U");
}

// Here the caller chooses the type and only the literal comes back, so the same property can
// render differently.
TEST_F(ValueRulesTest, LiteralForAGivenType)
{
    QSharedPointer<BaseObject> probe = create("Gauge_Probe");
    probe->setProperty("ratio", 1.5);
    probe->setProperty("style", "GAUGE_ROUND");
    probe->setProperty("font", "abort");
    struct Override
    {
        const char* property;
        const char* type;
        const char* literal;
    };
    // As a double, 1.5 loses the 'f' suffix that its own type, float, would give it. The
    // enumeration is named by its own type here, not by its value type.
    for (Override const& o : {Override{"ratio", "double", "1.5"}, Override{"style", "Gauge_Style", "GAUGE_ROUND"},
             Override{"ratio", "Missing_t", "0 /* Type missing */"},
             Override{"rect", "Vx_Kro_Rect16", "(Vx_Kro_Rect16){ 0 }"},
             Override{"font", "Gauge_Font", "0 /* invalid value */"}}) {
        QString literal;
        LogicCodesmith::makeLiteralOverrideType(
            library.get(), QString::fromLatin1(o.type), literal, probe, QString::fromLatin1(o.property));
        EXPECT_EQ(literal, QString::fromLatin1(o.literal)) << o.property << " as " << o.type;
    }
    // Only the font "abort" warns; the missing type is marked in the literal without a warning.
    EXPECT_EQ(warnings.size(), 1);
}

// A class id is computed from the name's characters, so equal names give equal ids in generated
// code and in the catalogue.
TEST_F(ValueRulesTest, ClassIds)
{
    EXPECT_EQ(LogicCodesmith::makeClassIdSymbol("Gauge"), "Gauge_CLASSID");
    EXPECT_EQ(LogicCodesmith::makeClassIdValue(""), "0x00000000");
    // 0xC21 is 3105, which is 31 * 97 + 98 for the character codes of 'a' and 'b'.
    EXPECT_EQ(LogicCodesmith::makeClassIdValue("ab"), "0x00000C21");
    EXPECT_EQ(LogicCodesmith::makeClassIdValue("a"), "0x00000061");
    QString const id = LogicCodesmith::makeClassIdValue("Vx_Kro_Layout_Switch");
    // Skips the "0x" prefix and reads the rest as hexadecimal, to compare the text with the
    // catalogue's number.
    EXPECT_EQ(id.mid(2).toUInt(nullptr, 16), MetaLibrary::makeClassId("Vx_Kro_Layout_Switch"));
    // The id is padded to eight digits, in upper case.
    EXPECT_TRUE(QRegExp("0x[0-9A-F]{8}").exactMatch(id)) << id.toStdString();
}

TEST_F(ValueRulesTest, TypeTexts)
{
    // C wants the array size behind the variable's name, so the bracket part moves there.
    EXPECT_EQ(arrayDeclarator("int[4]", "x"), "x[4]");
    EXPECT_EQ(arrayDeclarator("int", "x"), "x");
    // Only the last pair of brackets is looked at, here and in the two functions below:
    // "int[2][3]" splits into "int[2]" and "[3]".
    EXPECT_EQ(arrayDeclarator("int[2][3]", "m"), "m[3]");
    EXPECT_EQ(arrayPointerType("int[4]"), "int *");
    EXPECT_EQ(arrayPointerType("int[2][3]"), "int[2] *");
    EXPECT_EQ(arrayPointerType("char *"), "char *");
    EXPECT_EQ(arrayElementType("int[2][3]"), "int[2]");
    // Only the brackets are cut off; the space before them stays.
    EXPECT_EQ(arrayElementType("int [4]"), "int ");
    EXPECT_EQ(arrayElementType("int"), "int");
    // An enumeration is stored as its value type; other types, and an empty text, come back
    // unchanged.
    EXPECT_EQ(simulationFieldType(library.get(), "Gauge_Style"), "vx_uint8_t");
    EXPECT_EQ(simulationFieldType(library.get(), "vx_int16_t"), "vx_int16_t");
    EXPECT_EQ(simulationFieldType(library.get(), ""), "");
}

} // namespace
