#pragma once

#include <MethodStubEditor.h>

#include <QPointer>

#include <functional>

class SourceEditor;

// "Connect method" writes its C stub through this: the code editor of the
// source, as the main window's tabs hold it. One instance is re-aimed at
// each use; an editor that has gone makes every call do nothing.
class SourceStubEditor : public MethodStubEditor
{
public:
    // `showTab` brings the editor's tab to the front.
    explicit SourceStubEditor(std::function<void(SourceEditor*)> showTab);

    void setEditor(SourceEditor* editor) { m_Editor = editor; }

    void bringToFront() override;
    QString text() const override;
    void insertAtCursor(const QString& text) override;
    void appendAtEnd(const QString& text) override;
    void select(int position, int length) override;

private:
    std::function<void(SourceEditor*)> m_ShowTab;
    QPointer<SourceEditor> m_Editor;
};
