/*
 * Defines the interface's virtual destructor here, outside the header.
 */
#include "PrereqChecker.h"

PrereqChecker::~PrereqChecker() = default;
