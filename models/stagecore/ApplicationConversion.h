#pragma once

#include <QSharedPointer>
#include <QString>

class ApplicationDocument;
class BaseObject;
class ProxyObject;

// Converts an application saved before version 30101, which kept its pages,
// page-switch logic and nodes itself, into an application with one page
// instance and a new page document that holds the old content.
//
// The page document is attached to a link in the application's folder and is
// written only when the user saves it; its file name is chosen so that no
// existing file is ever overwritten.
class ApplicationConversion
{
public:
    explicit ApplicationConversion(ApplicationDocument* application);

    void run();

private:
    // The page file of an earlier conversion, or a free name for a new one.
    void choosePageFile();
    QSharedPointer<BaseObject> findEntry(const QString& fileName) const;
    QString projectDirectory() const;
    static QString absoluteFileName(const QSharedPointer<BaseObject>& proxy);

    ApplicationDocument* m_Application;
    QSharedPointer<BaseObject> m_Folder;
    QString m_PageFile;
    // The entry standing for the page file when the project already has one.
    QSharedPointer<BaseObject> m_Existing;
    // The existing entry is an empty link whose file was never written.
    bool m_ReuseExisting = false;
};
