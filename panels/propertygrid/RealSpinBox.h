#pragma once

#include "propertygrid_export.h"

#include <QDoubleSpinBox>

// A spin box over doubles that keeps every digit of its value: it shows the
// shortest text that reads back as the same double, and a step rounds its
// result to the decimals of the value and the step, so stepping up and down
// again gives back the value it started from. Only a typed number replaces
// the value's digits.
class PROPERTYGRID_EXPORT RealSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit RealSpinBox(QWidget* parent = nullptr);

    void stepBy(int steps) override;
    QString textFromValue(double value) const override;
    double valueFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

    // The shortest text that reads back as `value`, and the number of
    // decimals it has after the point.
    static QString shortestText(double value);
    static int decimalsOf(double value);
};
