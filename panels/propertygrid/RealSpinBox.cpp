#include "RealSpinBox.h"

#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>

#include <cfloat>
#include <cmath>

namespace {

// Enough decimals that the spin box's own rounding never changes a double.
constexpr int kAllDecimals = DBL_MAX_10_EXP + DBL_DIG;

} // namespace

RealSpinBox::RealSpinBox(QWidget* parent)
    : QDoubleSpinBox(parent)
{
    setDecimals(kAllDecimals);
    setKeyboardTracking(false);
}

QString RealSpinBox::shortestText(double value)
{
    return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
}

int RealSpinBox::decimalsOf(double value)
{
    if (!std::isfinite(value) || value == 0.0)
        return 0;
    // "1.2345e-05": four digits after the point, moved five places on.
    const QString text = QLocale::c().toString(value, 'e', QLocale::FloatingPointShortest);
    const int e = text.indexOf(QLatin1Char('e'));
    const int point = text.indexOf(QLatin1Char('.'));
    const int digits = point < 0 || point > e ? 0 : e - point - 1;
    const int exponent = text.midRef(e + 1).toInt();
    return qBound(0, digits - exponent, kAllDecimals);
}

void RealSpinBox::stepBy(int steps)
{
    interpretText();
    const double start = value();
    double next = start + steps * singleStep();
    // Rounded to the digits the two numbers have, so that a step up and a
    // step down come back to the very same value.
    const int decimals = qMax(decimalsOf(start), decimalsOf(singleStep()));
    if (decimals < kAllDecimals && std::isfinite(next))
        next = QLocale::c().toString(next, 'f', decimals).toDouble();
    setValue(qBound(minimum(), next, maximum()));
    selectAll();
}

QString RealSpinBox::textFromValue(double value) const
{
    return shortestText(value);
}

double RealSpinBox::valueFromText(const QString& text) const
{
    return QLocale::c().toDouble(text.trimmed());
}

QValidator::State RealSpinBox::validate(QString& input, int&) const
{
    const QString text = input.trimmed();
    if (text.isEmpty() || text == QLatin1String("-") || text == QLatin1String("+") || text == QLatin1String(".")
        || text == QLatin1String("-.") || text == QLatin1String("+."))
        return QValidator::Intermediate;
    bool ok = false;
    const double typed = QLocale::c().toDouble(text, &ok);
    if (!ok) {
        // A number on its way: "1e", "1e-", "2." read on once more is typed.
        static const QRegularExpression partial(
            QRegularExpression::anchoredPattern(QStringLiteral("[-+]?[0-9]*\\.?[0-9]*([eE][-+]?)?")));
        return partial.match(text).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
    }
    return typed >= minimum() && typed <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

void RealSpinBox::fixup(QString& input) const
{
    input = shortestText(value());
}
