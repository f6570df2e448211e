#pragma once

#include "IntegerValue.h"
#include "propertygrid_export.h"

#include <QAbstractSpinBox>

// A spin box over whole numbers of any C width, from the signed 64-bit
// lowest to the unsigned 64-bit highest. What cannot lie within the limits
// cannot be typed; steps stop at the limits. Like a spin box without
// keyboard tracking, a typed number counts once editing is finished.
class PROPERTYGRID_EXPORT IntegerSpinBox : public QAbstractSpinBox
{
    Q_OBJECT
public:
    explicit IntegerSpinBox(QWidget* parent = nullptr);

    // Limits and value as variants (int, qlonglong, qulonglong or double).
    void setRange(const QVariant& minimum, const QVariant& maximum);
    void setSingleStep(const QVariant& step);
    void setValue(const QVariant& value);
    QVariant value() const;
    QVariant minimum() const;
    QVariant maximum() const;
    // Takes in the typed text, as finishing the edit does.
    void interpret();

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The value changed: by a step, a finished edit or setValue.
    void valueChanged();

protected:
    StepEnabled stepEnabled() const override;

private:
    void show(IntegerValue::Wide value);
    void change(IntegerValue::Wide value);

    IntegerValue::Wide m_Minimum;
    IntegerValue::Wide m_Maximum;
    IntegerValue::Wide m_Step = 1;
    IntegerValue::Wide m_Value = 0;
};
