#pragma once

class QWidget;

// The rules widget tests run under: the offscreen platform, a fixed font
// from fonts-dejavu-core so text has the same size on every machine, and a
// fixed light palette so sampled colours are known.
class HeadlessRules
{
public:
    // Sets the application font and palette; call once the application exists.
    static void apply();
    // Shows the widget, makes its window the active one (selection and
    // focus rules depend on it) and waits until it is exposed.
    static bool showActive(QWidget* widget);
};
