/*
 * Copies the text piece by piece into a result, swapping each reference to a set environment
 * variable for its value. Values go straight to the result and are not scanned again, so a percent
 * sign inside one starts nothing.
 */
#include "EnvironmentExpander.h"

#include <QDebug>
#include <QtGlobal>

QString expandEnvironmentStrings(QString text)
{
    QString result;
    result.reserve(text.size());
    int position = 0;
    while (position < text.size()) {
        const int open = text.indexOf(QLatin1Char('%'), position);
        if (open < 0) {
            result += text.midRef(position);
            break;
        }
        result += text.midRef(position, open - position);
        const int close = text.indexOf(QLatin1Char('%'), open + 1);
        if (close < 0) {
            result += text.midRef(open);
            break;
        }
        const QString name = text.mid(open + 1, close - open - 1);
        if (!name.isEmpty() && qEnvironmentVariableIsSet(name.toLocal8Bit().constData())) {
            result += qEnvironmentVariable(name.toLocal8Bit().constData());
            position = close + 1;
        } else {
            // An unknown reference is kept; its closing sign may open the next one.
            result += text.midRef(open, close - open);
            // With "a" unset, "%a%PATH%" first yields "%a", then the second sign opens "%PATH%",
            // which is expanded. An empty name, as in "%%", comes out unchanged the same way.
            position = close;
        }
    }
    if (result.size() + 1 > kExpandedTextLimit) {
        qWarning().noquote() << "Environment references not expanded, the result is longer than"
                             << (kExpandedTextLimit - 1) << "characters:" << text;
        return text;
    }
    return result;
}
