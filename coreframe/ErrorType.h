#pragma once

#include <QMetaType>

// Kind of a logged entry. The values travel unchanged from every component's
// log signal to the problem log and across the simulation protocol.
enum ErrorType {
    ErrorTypeError = 0,
    ErrorTypeWarning = 1,
    ErrorTypeMessage = 2,
};

Q_DECLARE_METATYPE(ErrorType)
