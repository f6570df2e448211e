#pragma once

#include "designersources_export.h"

#include <QString>

// The longest expansion handed back, the terminating null included; a longer
// result leaves the text as it was.
constexpr int kExpandedTextLimit = 259;

// Replaces every reference (a variable name between two percent signs) whose
// variable exists in the process environment by its value; references to
// unknown variables stay as written. Meant for trusted template text from
// the settings files only: values substituted into it are never expanded.
// When the result would not fit the limit the text comes back unchanged and
// a warning naming it is logged.
DESIGNERSOURCES_EXPORT QString expandEnvironmentStrings(QString text);
