/*
 * Fills two lookup tables keyed by widget property name, one giving a field name and the other the
 * name of a setter function. Both are complete once the constructor ends.
 */
#include "WidgetPropertyTables.h"

WidgetPropertyTables::WidgetPropertyTables()
{
    static char const* const fields[][2] = {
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
    for (auto const& row : fields)
        m_Fields.insert(QString::fromLatin1(row[0]), QString::fromLatin1(row[1]));

    // Each key here also stands in the field table, but the five _widgetGlobal properties have no
    // setter, so a lookup for one of them finds a field and no function.
    static char const* const setters[][2] = {
        {"_widgetActive", "Vx_Kro_Widget_SetActive"},
        {"_widgetX", "Vx_Kro_Widget_SetX"},
        {"_widgetY", "Vx_Kro_Widget_SetY"},
        {"_widgetWidth", "Vx_Kro_Widget_SetWidth"},
        {"_widgetHeight", "Vx_Kro_Widget_SetHeight"},
        {"_widgetRect", "Vx_Kro_Widget_SetRect"},
    };
    for (auto const& row : setters)
        m_Setters.insert(QString::fromLatin1(row[0]), QString::fromLatin1(row[1]));
}
