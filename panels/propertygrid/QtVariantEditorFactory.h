#pragma once

#include "QtAbstractEditorFactory.h"
#include "propertygrid_export.h"

#include <QHash>
#include <QPointer>
#include <QVariant>

class QtVariantPropertyManager;

// Editors of the variant rows: a check box, spin boxes within the row's
// limits, a line edit, a colour editor with a dialog, a combo box and a
// check list for flags.
//
// Without "waitFinished" a check box, spin box step, combo choice or flag
// toggle is written to the row at once; typed numbers and text are written
// when editing is finished, so a word is one change and not one per letter.
// With "waitFinished" every editor writes only when editing is finished,
// and Escape leaves the row as it was.
class PROPERTYGRID_EXPORT QtVariantEditorFactory : public QtAbstractEditorFactory
{
    Q_OBJECT
public:
    explicit QtVariantEditorFactory(QObject* parent = nullptr);
    ~QtVariantEditorFactory() override;

    QWidget* createEditor(QtProperty* property, QWidget* parent) override;
    void commitEditor(QWidget* editor) override;

    // The row an open editor edits; null when it is gone.
    QtProperty* editedProperty(QWidget* editor) const { return m_Editors.value(editor); }

protected:
    void connectPropertyManager(QtAbstractPropertyManager* manager) override;
    void disconnectPropertyManager(QtAbstractPropertyManager* manager) override;

private:
    void propertyChanged(QtProperty* property);
    void propertyDestroyed(QtProperty* property);
    void editorChanged(QWidget* editor);
    void pickColor();
    static QVariant editorValue(QWidget* editor, int type);
    void setEditorValue(QWidget* editor, QtProperty* property);
    QtVariantPropertyManager* managerOf(QtProperty* property) const;

    QHash<QWidget*, QtProperty*> m_Editors;
    // The row whose colour dialog is about to open; cleared when the row goes.
    QtProperty* m_ColorPick = nullptr;
    QPointer<QWidget> m_ColorPickParent;
};
