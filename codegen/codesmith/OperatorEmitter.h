#pragma once

#include "codesmith_export.h"

#include <QSharedPointer>
#include <QString>

class BaseObject;
class ExpressionEmitter;
class GenerationState;
struct MetaType;

// Writes the operator nodes (unary, binary, ternary, switch select) and the
// conversions between fixed-point scales and floating point. Binary
// operators come in three forms: plain C, fixed point with explicit shifts
// and a wider intermediate type for products and quotients, and saturating
// per-channel arithmetic on packed 32-bit colours.
class OperatorEmitter
{
public:
    OperatorEmitter(GenerationState& state, ExpressionEmitter& expressions);

    // Each reports the C type of the value the way ExpressionEmitter does.
    QString const& emitUnary(
        QSharedPointer<BaseObject> const& node, QStringView target, QString const& declaredType, bool asReturn);
    // `name` is the name used when the operator is missing; empty means the
    // node's own name.
    QString const& emitBinary(QSharedPointer<BaseObject> const& node, QStringView target, QString const& declaredType,
        bool asReturn, QString const& name = QString());
    QString const& emitTernary(
        QSharedPointer<BaseObject> const& node, QStringView target, QString const& declaredType, bool asReturn);
    QString const& emitSwitchSelect(
        QSharedPointer<BaseObject> const& node, QStringView target, QString const& declaredType, bool asReturn);

    // Declares a local holding the value converted from one fixed-point
    // scale (or floating point) to another and puts its name in place of
    // the value; leaves the value alone when the scales agree.
    void convertFixedInPlace(QStringView& value, QString const& fromType, QString const& toType);

    // Whether a text is one of the operators of the unary or the binary
    // operator table; only these are ever written into the C.
    static bool isUnaryOperator(QString const& op);
    static bool isBinaryOperator(QString const& op);
    // Whether the node's `operator` text is neither empty (reported as
    // missing) nor an operator of its table. The document check logs such
    // a node; the emitters write nothing of it.
    static bool isRejected(GenerationState const& state, QSharedPointer<BaseObject> const& node, bool unary);
    // In place of a rejected operator node's value: a comment naming the
    // node and a zero to the caller's target.
    void writeRejected(QSharedPointer<BaseObject> const& node, QString const& type, QStringView target,
        QString const& declaredType, bool asReturn);

    // Pure text helpers.
    static QString wideType(MetaType const& type);
    static QString divideBy255(QString const& expression);
    static QString colourChannelProduct(QStringView x, QStringView y, QString const& shift, QString const& mask);
    static QString colourChannelQuotient(QStringView x, QStringView y, QString const& shift, QString const& mask);
    static QString colourChannelSaturate(QStringView channel, QString const& shift);

private:
    void checkOperator(QString& op, QString const& name);
    QString const& emitColour(QString const& op, QStringView l, QStringView r, QString const& type, QStringView target,
        QString const& declaredType, bool asReturn);
    // Writes an expression of one fixed-point scale at another: shifted by
    // the difference, or as it is when the scales agree.
    void writeAligned(QStringView expression, int fromBits, int toBits);
    // Declares the caller's target ahead of branches that assign it.
    void declareBranchTarget(QString const& type, QStringView target, QString const& declaredType, bool asReturn);

    GenerationState& s;
    ExpressionEmitter& m_Expressions;
};
