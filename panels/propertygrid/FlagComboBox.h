#pragma once

#include "propertygrid_export.h"

#include <QComboBox>
#include <QStringList>

class QStandardItemModel;

// The in-place editor of a flag row: a combo box whose list is a check list
// of the flag names. The box shows the set names as "A | B"; clicking a name
// (or Space on it) toggles it and keeps the list open.
class PROPERTYGRID_EXPORT FlagComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit FlagComboBox(QWidget* parent = nullptr);

    void setNames(const QStringList& names);
    QStringList names() const { return m_Names; }
    int mask() const { return m_Mask; }
    void setMask(int mask);
    void toggle(int index);
    QString text() const;

signals:
    void maskChanged(int mask);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void syncChecks();

    QStandardItemModel* m_Model;
    QStringList m_Names;
    int m_Mask = 0;
};
