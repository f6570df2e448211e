#include "LogicCodesmith.h"

LogicCodesmith::LogicCodesmith(MetaLibrary* library, QObject* parent)
    : QObject(parent)
    , library(library)
{
    static const char* const fields[][2] = {
        {"_widgetActive", "Active"},
        {"_widgetX", "LocalX"},
        {"_widgetY", "LocalY"},
        {"_widgetWidth", "LocalWidth"},
        {"_widgetHeight", "LocalHeight"},
        {"_widgetRect", "LocalRect"},
        {"_widgetGlobalX", "GlobalX"},
        {"_widgetGlobalY", "GlobalY"},
        {"_widgetGlobalWidth", "GlobalWidth"},
        {"_widgetGlobalHeight", "GlobalHeight"},
        {"_widgetGlobalRect", "GlobalRect"},
    };
    for (auto const& field : fields)
        widgetFields.insert(QString::fromLatin1(field[0]), QString::fromLatin1(field[1]));

    static const char* const setters[][2] = {
        {"_widgetActive", "Vx_Kro_Widget_SetActive"},
        {"_widgetX", "Vx_Kro_Widget_SetX"},
        {"_widgetY", "Vx_Kro_Widget_SetY"},
        {"_widgetWidth", "Vx_Kro_Widget_SetWidth"},
        {"_widgetHeight", "Vx_Kro_Widget_SetHeight"},
        {"_widgetRect", "Vx_Kro_Widget_SetRect"},
    };
    for (auto const& setter : setters)
        widgetSetters.insert(QString::fromLatin1(setter[0]), QString::fromLatin1(setter[1]));
}

LogicCodesmith::~LogicCodesmith() = default;
