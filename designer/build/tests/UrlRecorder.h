#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Receives the folders a build opens in place of the desktop's file manager.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};
