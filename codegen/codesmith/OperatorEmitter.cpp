/*
 * Turns operator nodes into C text, written to the stream of the shared GenerationState. An
 * emitter first has its inputs written into uniquely named locals through ExpressionEmitter, then
 * writes its own statement from those names, so operand code stands ahead of the code that uses
 * it. Binary nodes take one of three routes, chosen from the types of the node and its operands:
 * colour arithmetic, fixed point with shifts, or the plain C operator. Ternary and switch nodes
 * instead write each branch value into the caller's target inside its own block. The emitters
 * return the C type of the value, which callers need to convert it further.
 */
#include "OperatorEmitter.h"

#include "CodeText.h"
#include "ExpressionEmitter.h"
#include "GenerationState.h"
#include "LogicCodesmith.h"

#include <DecimalText.h>
#include <MetaType.h>
#include <MetaVariable.h>

#include <cstring>

namespace {

// Whether the operator is "==", "!=", ">", "<", ">=", "<=", "&&" or "||".
bool isComparison(QString const& op)
{
    if (op.size() == 1) {
        ushort const c = op.at(0).unicode();
        return c == '>' || c == '<';
    }
    if (op.size() != 2)
        return false;
    ushort const a = op.at(0).unicode();
    ushort const b = op.at(1).unicode();
    // Pairs ending in '=' count only after these four characters, so "+=" is no comparison; "<<"
    // fails here and in the line below.
    if (b == '=')
        return a == '=' || a == '!' || a == '>' || a == '<';
    return (a == '&' && b == '&') || (a == '|' && b == '|');
}

// Whether the operator is the one character `c`.
bool isOperator(QString const& op, char c)
{
    return op.size() == 1 && op.at(0).unicode() == static_cast<ushort>(c);
}

bool isFloating(MetaType const* type)
{
    return type->nativeType == MetaVariable::NativeDouble || type->nativeType == MetaVariable::NativeFloat;
}

// The strict test, needed before colour arithmetic: the masks and shifts written there work on
// four bytes packed in an unsigned 32-bit value.
bool isColour(MetaType const* type)
{
    return (type->editType == MetaVariable::EditColorArgb || type->editType == MetaVariable::EditColorRgb)
        && type->nativeType == MetaVariable::NativeUInt32;
}

// The looser test looks only at how the type is edited, not at its native type. emitBinary uses it
// to keep colours out of the fixed-point route.
bool isColourEdit(MetaType const* type)
{
    return type->editType == MetaVariable::EditColorArgb || type->editType == MetaVariable::EditColorRgb;
}

// The integer types of up to 32 bits, those for which wideType has a type of twice the width.
bool isFixedNative(MetaType const* type)
{
    switch (type->nativeType) {
    case MetaVariable::NativeUInt32:
    case MetaVariable::NativeInt32:
    case MetaVariable::NativeUInt16:
    case MetaVariable::NativeInt16:
    case MetaVariable::NativeUInt8:
    case MetaVariable::NativeInt8:
        return true;
    default:
        return false;
    }
}

// The type of comparisons and of logical negation, kept for the
// generation so emitters report it without making it anew.
QString const& intType()
{
    // A static, so that the reference the emitters return stays valid after they have returned.
    static QString const type = QStringLiteral("int");
    return type;
}

// A power of two of the given fraction bits; 64 bits wide, so scales of 31
// bits and more do not overflow.
QString scaleOf(int bits)
{
    // For 16 bits this gives "(1LL << 16)", which is 65536, the stored form of 1.0 at that scale.
    return QStringLiteral("(1LL << ") + decimalText(bits) + QLatin1Char(')');
}

} // namespace

// Both are held by reference and must outlive the emitter.
OperatorEmitter::OperatorEmitter(GenerationState& state, ExpressionEmitter& expressions)
    : s(state)
    , m_Expressions(expressions)
{ }

namespace {

// Whether the one-character text is one of the characters.
bool isOneCharacterOf(QString const& op, char const* characters)
{
    // Reads the first character without a check: callers make sure the text holds exactly one.
    ushort const c = op.at(0).unicode();
    // strchr also finds the terminating zero, so a null character is ruled out first. The limit of
    // 128 stops a wider character from matching once cut to a char: 0x012b would otherwise pass as
    // '+', 0x2b.
    return c != 0 && c < 128 && std::strchr(characters, c) != nullptr;
}

} // namespace

bool OperatorEmitter::isUnaryOperator(QString const& op)
{
    // "!", "&", "*", "+", "-", "~" and "!!".
    if (op.size() == 1)
        return isOneCharacterOf(op, "!&*+-~");
    return op.size() == 2 && op.at(0) == QLatin1Char('!') && op.at(1) == QLatin1Char('!');
}

bool OperatorEmitter::isBinaryOperator(QString const& op)
{
    // The comparisons, "&", "|", "*", "/", "%", "^", "+", "-", "," and the
    // shifts "<<" and ">>".
    if (isComparison(op))
        return true;
    if (op.size() == 1)
        return isOneCharacterOf(op, "&|*/%^+-,");
    // Requiring two equal characters accepts "<<" and ">>" but not "<>"; "<=" and ">=" were
    // already taken as comparisons.
    return op.size() == 2 && op.at(0) == op.at(1) && (op.at(0) == QLatin1Char('<') || op.at(0) == QLatin1Char('>'));
}

// A node has one answer for each table, since a text can be in one and not the other: "~" is unary
// only, "/" binary only, and "-" is in both.
bool OperatorEmitter::isRejected(GenerationState const& state, QSharedPointer<BaseObject> const& node, bool unary)
{
    // Asked by the checks and by every emission of the node: answered once.
    qint8& known = state.record(node).operatorRejected[unary ? 1 : 0];
    // A negative value means not worked out yet; 0 and 1 are the kept answers. An empty operator
    // gives 0, because checkOperator deals with that case.
    if (known < 0) {
        QString const& op = state.propertyText(node, QStringLiteral("operator"));
        known = !op.isEmpty() && !(unary ? isUnaryOperator(op) : isBinaryOperator(op)) ? 1 : 0;
    }
    return known != 0;
}

void OperatorEmitter::writeRejected(QSharedPointer<BaseObject> const& node, QString const& type, QStringView target,
    QString const& declaredType, bool asReturn)
{
    s.source() << s.indentation() << "// ERROR: Unknown operator in '" << s.nameOf(node) << "'\n";
    // With a target or a return the caller relies on a value, so a zero is written to keep the
    // variable declared or the function returning. With neither, the comment line is all that is
    // written.
    if (!target.isEmpty() || asReturn)
        s.writeStatement(type, target, declaredType, asReturn, QStringLiteral("0"));
}

// Logs an empty operator as a type error and puts a C comment in its place, so that emission goes
// on and the spot shows in the generated text. The placeholder is neither one nor two characters
// long, so it matches no operator test and takes the general forms.
void OperatorEmitter::checkOperator(QString& op, QString const& name)
{
    if (!op.isEmpty())
        return;
    s.log(ErrorTypeError, QStringLiteral("Operator missing in '") + name + QLatin1Char('\''));
    op = QStringLiteral("/* operator missing */");
}

QString const& OperatorEmitter::emitUnary(
    QSharedPointer<BaseObject> const& node, QStringView target, QString const& declaredType, bool asReturn)
{
    // Lives until the method returns, so nested inputs are emitted while it is held. When it
    // reports a stop, nothing is written and the caller gets noType().
    GenerationState::DepthGuard guard(s);
    if (guard.stopped())
        return GenerationState::noType();

    QString const& type = s.valueType(node);
    // Tested before the input is resolved, so that none of the operand's statements are written
    // for a rejected node.
    if (isRejected(s, node, true)) {
        writeRejected(node, type, target, declaredType, asReturn);
        return type;
    }
    // The empty declared type makes the input declare a new local of this name.
    QStringView v = s.uniqueLocalName(QStringLiteral("value"));
    QString const& vt = m_Expressions.resolveInput(node, QStringLiteral("value"), v, QString(), false);
    QString const* op = &s.propertyText(node, QStringLiteral("operator"));
    // Declared outside the block below because `op` may point to it until the statement is
    // written.
    QString missing;
    if (op->isEmpty()) {
        checkOperator(missing, s.nameOf(node));
        op = &missing;
    }
    QString const& result = isOperator(*op, '!') ? intType() : type;
    // May write a statement of its own, so it has to come before beginStatement; called later, its
    // declaration would land in the middle of this one.
    convertFixedInPlace(v, vt, type);
    s.beginStatement(result, target, declaredType, asReturn);
    s.source() << *op << v;
    s.endStatement();
    return result;
}

QString const& OperatorEmitter::emitBinary(QSharedPointer<BaseObject> const& node, QStringView target,
    QString const& declaredType, bool asReturn, QString const& name)
{
    GenerationState::DepthGuard guard(s);
    if (guard.stopped())
        return GenerationState::noType();

    QString const& type = s.valueType(node);
    if (isRejected(s, node, false)) {
        writeRejected(node, type, target, declaredType, asReturn);
        return type;
    }
    // The left operand is resolved fully before the right, which fixes the order in which their
    // statements run in the generated C.
    QStringView l = s.uniqueLocalName(QStringLiteral("left"));
    QString const& lt = m_Expressions.resolveInput(node, QStringLiteral("left"), l, QString(), false);
    QStringView r = s.uniqueLocalName(QStringLiteral("right"));
    QString const& rt = m_Expressions.resolveInput(node, QStringLiteral("right"), r, QString(), false);
    QString const* op = &s.propertyText(node, QStringLiteral("operator"));
    QString missing;
    if (op->isEmpty()) {
        checkOperator(missing, name.isEmpty() ? s.nameOf(node) : name);
        op = &missing;
    }
    // A comparison yields int, while `type` still sets the scale to which both operands are
    // brought before they are compared.
    QString const& result = isComparison(*op) ? intType() : type;

    MetaType const* mt = nullptr;
    MetaType const* ml = nullptr;
    MetaType const* mr = nullptr;
    // Without both operand types, or when one of the three lookups finds nothing, the plain form
    // at the end is used.
    if (!lt.isEmpty() && !rt.isEmpty()) {
        // The operands mostly have the operator's type.
        mt = s.metaType(type);
        ml = NodeRecord::same(lt, type) ? mt : s.metaType(lt);
        mr = NodeRecord::same(rt, type) ? mt : s.metaType(rt);
    }
    if (mt && ml && mr) {
        // Only these four have per-channel forms. Other operators on colours, such as "&" or "==",
        // go on to the plain form, since three colour edits also rule out the fixed-point one.
        bool const colourOperator
            = isOperator(*op, '+') || isOperator(*op, '-') || isOperator(*op, '*') || isOperator(*op, '/');
        if (isColour(mt) && isColour(ml) && isColour(mr) && colourOperator)
            return emitColour(*op, l, r, type, target, declaredType, asReturn);
        bool const allColourEdits = isColourEdit(mt) && isColourEdit(ml) && isColourEdit(mr);
        // Shifts are needed as soon as one of the three has fraction bits: an integer added to a
        // value with 16 of them must first be shifted left by 16.
        if (!allColourEdits && isFixedNative(mt) && (mt->fixedBits != 0 || ml->fixedBits != 0 || mr->fixedBits != 0)) {
            // A floating operand cannot be shifted, so it is first converted to the result's type;
            // from then on its scale is the result's, hence the changed pointer. The same holds
            // for the right operand.
            if (isFloating(ml)) {
                convertFixedInPlace(l, lt, type);
                ml = mt;
            }
            if (isFloating(mr)) {
                convertFixedInPlace(r, rt, type);
                mr = mt;
            }
            // Written straight into the statement: the operands are
            // locals, and the shifts are short.
            s.beginStatement(result, target, declaredType, asReturn);
            CodeStream& out = s.source();
            // The fraction bits of a product add up, so the raw product is shifted from their sum
            // back to the result's scale. With 16 bits throughout, 1.5 * 2.0 is 98304 * 131072 =
            // 12884901888, too large for 32 bits, and >> 16 gives 196608, which is 3.0.
            if (isOperator(*op, '*')) {
                QString const wide = wideType(*mt);
                out << '(' << result << ')';
                writeAligned(QString(QStringLiteral("((") + wide + QLatin1Char(')') + l + QStringLiteral(") * ((")
                                 + wide + QLatin1Char(')') + r + QLatin1Char(')')),
                    ml->fixedBits + mr->fixedBits, mt->fixedBits);
            } else if (isOperator(*op, '/')) {
                // Dividing subtracts the divisor's fraction bits, so the dividend is first brought
                // to the divisor's plus the result's; dividing first would lose the fraction. With
                // 16 bits throughout, 1.5 / 0.5 is (98304 << 16) / 32768 = 196608, which is 3.0.
                QString const wide = wideType(*mt);
                out << '(' << result << ")(";
                writeAligned(QString(QStringLiteral("((") + wide + QLatin1Char(')') + l + QLatin1Char(')')),
                    ml->fixedBits, mr->fixedBits + mt->fixedBits);
                out << " / ((" << wide << ')' << r << "))";
            } else {
                // The remaining operators, comparisons among them, need both sides at one scale,
                // and the result's is used. With 8 bits on the left and 16 in the result, the left
                // side becomes "(left << 8)".
                writeAligned(l, ml->fixedBits, mt->fixedBits);
                out << ' ' << *op << ' ';
                writeAligned(r, mr->fixedBits, mt->fixedBits);
            }
            s.endStatement();
            return result;
        }
    }

    // Operands still need the result's scale here, for example a fixed-point operand of a floating
    // result, which becomes a "_float" local first.
    convertFixedInPlace(l, lt, type);
    convertFixedInPlace(r, rt, type);
    s.beginStatement(result, target, declaredType, asReturn);
    // Without the parentheses, a comma in the initializer of a declaration would start another
    // declarator instead of being the operator.
    if (isOperator(*op, ','))
        s.source() << '(' << l << ", " << r << ')';
    else
        s.source() << l << ' ' << *op << ' ' << r;
    s.endStatement();
    return result;
}

// Expects three packed unsigned 32-bit colours and one of "+", "-", "*" and "/"; whatever is none
// of the first three is treated as a division.
QString const& OperatorEmitter::emitColour(QString const& op, QStringView l, QStringView r, QString const& type,
    QStringView target, QString const& declaredType, bool asReturn)
{
    QString const next = QLatin1Char('\n') + s.indentation() + QStringLiteral("\t| ");
    if (op == QLatin1String("+") || op == QLatin1String("-")) {
        bool const add = op == QLatin1String("+");
        // Sums and differences handle two channels at a time: `a` holds the highest byte and the
        // third, moved down by 8, and `b` the other two. That leaves eight free bits above each
        // channel for a carry or a borrow.
        QStringView const a = s.uniqueLocalName(QStringLiteral("color"));
        QStringView const b = s.uniqueLocalName(QStringLiteral("color"));
        if (add) {
            s.writeStatement(type, a, QString(), false,
                QStringLiteral("((") + l + QStringLiteral(" >> 8) & 0x00ff00ff) + ((") + r
                    + QStringLiteral(" >> 8) & 0x00ff00ff)"));
            s.writeStatement(type, b, QString(), false,
                QLatin1Char('(') + l + QStringLiteral(" & 0x00ff00ff) + (") + r + QStringLiteral(" & 0x00ff00ff)"));
            // Two bytes add up to at most 0x1fe, so overflow shows as bit 0x100 of the channel.
            // Times 0xff, that bit becomes a full byte that is ORed over the sum: 0xf0 + 0x20 =
            // 0x110 has low byte 0x10 and the carry set, giving 0xff.
            s.writeStatement(type, target, declaredType, asReturn,
                QStringLiteral("(((") + a + QStringLiteral(" & 0x00ff00ff) << 8) | ((") + a
                    + QStringLiteral(" & 0x01000100) * 0xff)) | ((") + b + QStringLiteral(" & 0x00ff00ff) | (((") + b
                    + QStringLiteral(" & 0x01000100) * 0xff) >> 8))"));
        } else {
            // A guard bit of 0x100 is set above each channel before subtracting, so a borrow uses
            // up that bit and does not reach the neighbouring channel.
            s.writeStatement(type, a, QString(), false,
                QStringLiteral("(((") + l + QStringLiteral(" >> 8) & 0x00ff00ff) | 0x01000100) - ((") + r
                    + QStringLiteral(" >> 8) & 0x00ff00ff)"));
            s.writeStatement(type, b, QString(), false,
                QStringLiteral("((") + l + QStringLiteral(" & 0x00ff00ff) | 0x01000100) - (") + r
                    + QStringLiteral(" & 0x00ff00ff)"));
            // A surviving guard bit becomes a mask of 0xff that keeps the difference; a used one
            // masks it to zero. 0x20 - 0x10 is 0x120 - 0x10 = 0x110 and gives 0x10, while 0x10 -
            // 0x20 is 0x110 - 0x20 = 0xf0 and gives 0.
            s.writeStatement(type, target, declaredType, asReturn,
                QStringLiteral("(((") + a + QStringLiteral(" & 0x00ff00ff) << 8) & ((") + a
                    + QStringLiteral(" & 0x01000100) * 0xff)) | ((") + b + QStringLiteral(" & 0x00ff00ff) & (((") + b
                    + QStringLiteral(" & 0x01000100) * 0xff) >> 8))"));
        }
        return type;
    }

    // The two tables run in parallel: one index names the same channel in both, from the highest
    // byte to the lowest.
    static char const* const shifts[] = {"24", "16", "8", "0"};
    static char const* const masks[] = {"0xff000000", "0x00ff0000", "0x0000ff00", "0x000000ff"};
    QString expression;
    if (op == QLatin1String("*")) {
        for (int i = 0; i < 4; ++i) {
            if (i > 0)
                expression += next;
            expression += colourChannelProduct(l, r, QLatin1String(shifts[i]), QLatin1String(masks[i]));
        }
    } else {
        // The quotients go into locals because a quotient can exceed 0xff and the saturating text
        // names its channel twice.
        QStringView channels[4];
        for (QStringView& channel : channels)
            channel = s.uniqueLocalName(QStringLiteral("color"));
        for (int i = 0; i < 4; ++i)
            s.writeStatement(type, channels[i], QString(), false,
                colourChannelQuotient(l, r, QLatin1String(shifts[i]), QLatin1String(masks[i])));
        for (int i = 0; i < 4; ++i) {
            if (i > 0)
                expression += next;
            expression += colourChannelSaturate(channels[i], QLatin1String(shifts[i]));
        }
    }
    s.writeStatement(type, target, declaredType, asReturn, expression);
    return type;
}

void OperatorEmitter::declareBranchTarget(
    QString const& type, QStringView target, QString const& declaredType, bool asReturn)
{
    // An empty declared type means that the target is still to be declared. Done inside a branch,
    // the variable would end with that branch's block, so it is declared ahead of the branches. A
    // return or an empty target needs no variable.
    if (declaredType.isEmpty() && !asReturn && !target.isEmpty())
        s.source() << s.indentation() << type << ' ' << target << ";\n";
}

QString const& OperatorEmitter::emitTernary(
    QSharedPointer<BaseObject> const& node, QStringView target, QString const& declaredType, bool asReturn)
{
    GenerationState::DepthGuard guard(s);
    if (guard.stopped())
        return GenerationState::noType();

    QString const& type = s.valueType(node);
    QStringView const condition = s.uniqueLocalName(QStringLiteral("if"));
    m_Expressions.resolveInput(node, QStringLiteral("if"), condition, QString(), false);
    declareBranchTarget(type, target, declaredType, asReturn);
    // Passing the type tells the branches that the target already exists, so that they assign to
    // it instead of declaring it again.
    QString const& branchType = target.isEmpty() ? GenerationState::noType() : type;

    s.source() << s.indentation() << "if (" << condition << ")\n";
    s.openBlock();
    // Resolved inside the block, so the statements of this input run only when the condition
    // holds; the same goes for the other branch.
    m_Expressions.resolveInput(node, QStringLiteral("true"), target, branchType, asReturn);
    s.closeBlock();
    s.source() << s.indentation() << "else\n";
    s.openBlock();
    m_Expressions.resolveInput(node, QStringLiteral("false"), target, branchType, asReturn);
    s.closeBlock();
    return type;
}

QString const& OperatorEmitter::emitSwitchSelect(
    QSharedPointer<BaseObject> const& node, QStringView target, QString const& declaredType, bool asReturn)
{
    GenerationState::DepthGuard guard(s);
    if (guard.stopped())
        return GenerationState::noType();

    QString const& type = s.valueType(node);
    QStringView const value = s.uniqueLocalName(QStringLiteral("value"));
    m_Expressions.resolveInput(node, QStringLiteral("value"), value, QString(), false);
    declareBranchTarget(type, target, declaredType, asReturn);
    QString const& branchType = target.isEmpty() ? GenerationState::noType() : type;

    s.source() << s.indentation() << "switch (" << value << ")\n";
    s.openBlock();
    QVariantList const cases = node->getProperty(QStringLiteral("cases")).toList();
    QVariantList const results = node->getProperty(QStringLiteral("results")).toList();
    // Cases and results are paired by index, so an entry without a partner in the other list is
    // left out.
    int const count = qMin(cases.size(), results.size());
    for (int i = 0; i < count; ++i) {
        QString caseType;
        QString literal;
        // Only the literal is used, as the text of the case label; the type is received because
        // the call delivers both.
        LogicCodesmith::makeLiteral(s.library, caseType, literal, node, QStringLiteral("cases"), true, cases.at(i));
        s.source() << s.indentation() << "case " << literal << ":\n";
        s.openBlock();
        // The input is addressed by its index in the results list, as "results:0" for the first.
        m_Expressions.resolveInput(
            node, CodeText::numbered(QLatin1String("results:"), i), target, branchType, asReturn);
        // A branch that returns has already left the switch; otherwise the break keeps control
        // from falling into the next case and overwriting the target.
        if (!asReturn)
            s.source() << s.indentation() << "break;\n";
        s.closeBlock();
    }
    // Written even when there are no cases, so that a value matching none of them still goes
    // through a branch that sets the target.
    s.source() << s.indentation() << "default:\n";
    s.openBlock();
    m_Expressions.resolveInput(node, QStringLiteral("default"), target, branchType, asReturn);
    if (!asReturn)
        s.source() << s.indentation() << "break;\n";
    s.closeBlock();
    s.closeBlock();
    return type;
}

void OperatorEmitter::convertFixedInPlace(QStringView& value, QString const& fromType, QString const& toType)
{
    // Mostly a value already has the type it is wanted in: one scale.
    if (NodeRecord::same(fromType, toType))
        return;
    MetaType const* from = s.metaType(fromType);
    MetaType const* to = s.metaType(toType);
    // An unknown type or equal fraction bits leave the value as it is, even where the two types
    // differ otherwise.
    if (!from || !to || from->fixedBits == to->fixedBits)
        return;

    QStringView converted;
    QString expression;
    // At 16 fraction bits, 1.5 becomes 1.5 * 65536 = 98304; storing it in an integer local drops
    // what is left of the fraction.
    if (isFloating(from)) {
        converted = s.uniqueLocalName(value + QStringLiteral("_fixed"));
        expression = value + QStringLiteral(" * ") + scaleOf(to->fixedBits);
    } else if (isFloating(to)) {
        converted = s.uniqueLocalName(value + QStringLiteral("_float"));
        // The cast comes before the division, so that it is done in floating point: 98304 / 65536
        // gives 1.5, where integers would give 1.
        expression = QLatin1Char('(')
            + (to->nativeType == MetaVariable::NativeDouble ? QStringLiteral("(double)") : QStringLiteral("(float)"))
            + value + QStringLiteral(") / ") + scaleOf(from->fixedBits);
    } else {
        converted = s.uniqueLocalName(value + QStringLiteral("_fixed"));
        int const shift = from->fixedBits - to->fixedBits;
        // Going to fewer fraction bits, the shift comes before the cast, so that high bits are
        // moved down before a narrower type can cut them off. Going to more, the cast comes first,
        // so that a wider type has room for the shift. From 16 bits to 8 this writes ">> 8", and
        // from 8 to 16 "<< 8".
        if (shift > 0)
            expression = QLatin1Char('(') + toType + QStringLiteral(")(") + value + QStringLiteral(" >> ")
                + decimalText(shift) + QLatin1Char(')');
        else
            expression = QStringLiteral("((") + toType + QLatin1Char(')') + value + QStringLiteral(") << ")
                + decimalText(-shift);
    }
    s.writeStatement(toType, converted, QString(), false, expression);
    // Callers go on with the new name; the unconverted local stays declared in the generated code.
    value = converted;
}

// Gives an integer of twice the width with the same signedness, wide enough for the product of two
// values of the given type. In emitBinary the default is reached only by NativeUInt8, as
// isFixedNative has filtered the type.
QString OperatorEmitter::wideType(MetaType const& type)
{
    switch (type.nativeType) {
    case MetaVariable::NativeInt32:
        return QStringLiteral("int64_t");
    case MetaVariable::NativeUInt32:
        return QStringLiteral("uint64_t");
    case MetaVariable::NativeInt16:
        return QStringLiteral("int32_t");
    case MetaVariable::NativeUInt16:
        return QStringLiteral("uint32_t");
    case MetaVariable::NativeInt8:
        return QStringLiteral("int16_t");
    default:
        return QStringLiteral("uint16_t");
    }
}

// The expression is put before the shift without parentheses of its own, so it must bind tighter
// than a shift, as a name, a cast or a product does. The outer parentheses are needed because "+"
// and "-" around it bind tighter than the shift.
void OperatorEmitter::writeAligned(QStringView expression, int fromBits, int toBits)
{
    CodeStream& out = s.source();
    if (fromBits == toBits)
        out << expression;
    else if (fromBits < toBits)
        out << '(' << expression << " << " << toBits - fromBits << ')';
    else
        out << '(' << expression << " >> " << fromBits - toBits << ')';
}

// Divides by 255 without a division, for products of two channels. The added 257 makes exact
// multiples come out right: 255 gives 65792 >> 16 = 1, 254 gives 65535 >> 16 = 0, and 255 * 255
// gives 255. The expression is not parenthesized, so it has to be a product or bind as tightly.
QString OperatorEmitter::divideBy255(QString const& expression)
{
    return QStringLiteral("((") + expression + QStringLiteral(" * 257 + 257) >> 16)");
}

// Treats a channel as a fraction of 255, so multiplying by 0xff leaves the other channel unchanged
// and multiplying by 0 clears it. The result stays within a byte and is moved back to its place
// without saturation.
QString OperatorEmitter::colourChannelProduct(QStringView x, QStringView y, QString const& shift, QString const& mask)
{
    return QLatin1Char('(')
        + divideBy255(QStringLiteral("((") + x + QStringLiteral(" & ") + mask + QStringLiteral(") >> ") + shift
            + QStringLiteral(") * ((") + y + QStringLiteral(" & ") + mask + QStringLiteral(") >> ") + shift
            + QLatin1Char(')'))
        + QStringLiteral(" << ") + shift + QLatin1Char(')');
}

// Writes x * 255 / y for one channel, left in the low bits. A zero divisor yields 0xff and is
// tested in the generated code, so no division by zero runs. 0x80 / 0x40 gives 128 * 255 / 64 =
// 510, which is why colourChannelSaturate has to follow.
QString OperatorEmitter::colourChannelQuotient(QStringView x, QStringView y, QString const& shift, QString const& mask)
{
    return QLatin1Char('(') + y + QStringLiteral(" & ") + mask + QStringLiteral(") ? ((((") + x + QStringLiteral(" & ")
        + mask + QStringLiteral(") >> ") + shift + QStringLiteral(") * 255) / ((") + y + QStringLiteral(" & ") + mask
        + QStringLiteral(") >> ") + shift + QStringLiteral(")) : 0xff");
}

// Limits before shifting, since a value above 0xff would spill into the next higher channel: 510
// becomes 0xff and only then moves to its place.
QString OperatorEmitter::colourChannelSaturate(QStringView channel, QString const& shift)
{
    return QStringLiteral("((") + channel + QStringLiteral(" > 0xff ? 0xff : ") + channel + QStringLiteral(") << ")
        + shift + QLatin1Char(')');
}
