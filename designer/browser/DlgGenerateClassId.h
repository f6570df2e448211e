#pragma once

#include "designerbrowser_export.h"

#include <QDockWidget>

class QLineEdit;
class QPushButton;

// The Generate Class ID panel: a floating dock that shows, for a type name
// typed by the user, the class-id symbol and value the source generator
// writes for that type, in read-only fields to copy from.
class DESIGNERBROWSER_EXPORT DlgGenerateClassId : public QDockWidget
{
    Q_OBJECT

public:
    explicit DlgGenerateClassId(QWidget* parent = nullptr);
    ~DlgGenerateClassId() override;

    // Fills the symbol and value fields from the type field, taken as typed.
    void generate();

    QLineEdit* typeField() const { return m_TypeField; }
    QLineEdit* symbolField() const { return m_SymbolField; }
    QLineEdit* valueField() const { return m_ValueField; }
    QPushButton* generateButton() const { return m_GenerateButton; }

private:
    QLineEdit* m_TypeField;
    QLineEdit* m_SymbolField;
    QLineEdit* m_ValueField;
    QPushButton* m_GenerateButton;
};
