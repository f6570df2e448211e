/*
 * Keeps a whole number within limits and shows it in the line edit of a spin box. Typed text,
 * steps and setValue all end in change, which clamps, refreshes the text and emits valueChanged
 * only for a different number. While the user types, validate merely judges the text; interpret
 * takes it in once editing ends. The arithmetic is done in Wide, so the 64-bit ends cannot wrap.
 */
#include "IntegerSpinBox.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

using IntegerValue::Wide;

IntegerSpinBox::IntegerSpinBox(QWidget* parent)
    : QAbstractSpinBox(parent)
    , m_Minimum(IntegerValue::kLowest)
    , m_Maximum(IntegerValue::kHighest)
{
    setKeyboardTracking(false);
    show(m_Value);
    connect(this, &QAbstractSpinBox::editingFinished, this, &IntegerSpinBox::interpret);
}

void IntegerSpinBox::setRange(const QVariant& minimum, const QVariant& maximum)
{
    // Fractional limits are rounded inward: 0.5 to 3.7 becomes 1 to 3. If none is left between
    // them, as with 0.2 to 0.8, the maximum is raised to the minimum, here 1.
    m_Minimum = IntegerValue::fromVariant(minimum, IntegerValue::kLowest, 1);
    m_Maximum = IntegerValue::fromVariant(maximum, IntegerValue::kHighest, -1);
    if (m_Maximum < m_Minimum)
        m_Maximum = m_Minimum;
    // The value is pulled into the new limits without a valueChanged signal.
    m_Value = qBound(m_Minimum, m_Value, m_Maximum);
    show(m_Value);
    updateGeometry();
}

void IntegerSpinBox::setSingleStep(const QVariant& step)
{
    const Wide s = IntegerValue::fromVariant(step, 1);
    // A step of zero or less, such as 0.4 rounded to 0, would stall or reverse the arrows.
    m_Step = s > 0 ? s : 1;
}

void IntegerSpinBox::setValue(const QVariant& value)
{
    // A variant that holds no number falls back to the current value and so changes nothing.
    change(IntegerValue::fromVariant(value, m_Value));
}

QVariant IntegerSpinBox::value() const
{
    return IntegerValue::toVariant(m_Value);
}

QVariant IntegerSpinBox::minimum() const
{
    return IntegerValue::toVariant(m_Minimum);
}

QVariant IntegerSpinBox::maximum() const
{
    return IntegerValue::toVariant(m_Maximum);
}

void IntegerSpinBox::show(Wide value)
{
    const QString text = IntegerValue::toText(value);
    // Setting equal text again would still move the cursor and drop the undo history.
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
}

void IntegerSpinBox::change(Wide value)
{
    value = qBound(m_Minimum, value, m_Maximum);
    // Comes before the comparison so that a typed "007" turns into "7" even when the value stays
    // 7.
    show(value);
    if (value == m_Value)
        return;
    m_Value = value;
    emit valueChanged();
}

void IntegerSpinBox::interpret()
{
    Wide typed = 0;
    // A number outside the limits is discarded rather than clamped: with 10 to 99, a typed 5
    // brings back the old value.
    if (IntegerValue::parse(lineEdit()->text().trimmed(), typed) && typed >= m_Minimum && typed <= m_Maximum)
        change(typed);
    else
        show(m_Value);
}

void IntegerSpinBox::stepBy(int steps)
{
    // Steps start from what is typed, so "7" with step 5 goes to 12; valueChanged may then fire
    // twice.
    interpret();
    change(m_Value + m_Step * steps);
    selectAll();
}

QAbstractSpinBox::StepEnabled IntegerSpinBox::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    StepEnabled enabled = StepNone;
    if (m_Value < m_Maximum)
        enabled |= StepUpEnabled;
    if (m_Value > m_Minimum)
        enabled |= StepDownEnabled;
    return enabled;
}

QValidator::State IntegerSpinBox::validate(QString& input, int&) const
{
    const QString text = input.trimmed();
    const bool sign = text == QLatin1String("-") || text == QLatin1String("+");
    // A lone minus is refused at once where no negative number is allowed.
    if (text.isEmpty() || sign)
        return (text == QLatin1String("-") && m_Minimum >= 0) ? QValidator::Invalid : QValidator::Intermediate;
    Wide typed = 0;
    if (!IntegerValue::parse(text, typed))
        return QValidator::Invalid;
    if (typed >= m_Minimum && typed <= m_Maximum)
        return QValidator::Acceptable;
    // More digits only move a number away from zero: past a limit on its
    // own side of zero it can never come back.
    if ((typed > 0 && typed > m_Maximum) || (typed < 0 && typed < m_Minimum))
        return QValidator::Invalid;
    // Still reachable by typing on, such as 5 when the limits are 10 to 99.
    return QValidator::Intermediate;
}

void IntegerSpinBox::fixup(QString& input) const
{
    input = IntegerValue::toText(m_Value);
}

QSize IntegerSpinBox::sizeHint() const
{
    ensurePolished();
    const QFontMetrics metrics = fontMetrics();
    // Either end may be the wider text, as -100 is in -100 to 99.
    const int width = qMax(metrics.horizontalAdvance(IntegerValue::toText(m_Minimum)),
                          metrics.horizontalAdvance(IntegerValue::toText(m_Maximum)))
        + 4;
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    const QSize content(width, lineEdit()->sizeHint().height());
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, content, this);
}

QSize IntegerSpinBox::minimumSizeHint() const
{
    return sizeHint();
}
