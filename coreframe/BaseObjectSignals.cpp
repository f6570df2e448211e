/*
 * Creates the signal carrier without a QObject parent to own it.
 */
#include "BaseObjectSignals.h"

BaseObjectSignals::BaseObjectSignals()
    : QObject(nullptr)
{ }

BaseObjectSignals::~BaseObjectSignals() = default;
