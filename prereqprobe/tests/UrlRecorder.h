#pragma once

#include <QObject>
#include <QUrl>

// Receives what the probe hands to the desktop, in place of the desktop.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};
