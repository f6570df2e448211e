#pragma once

#include <QString>

// One slot or signal connector of a logic node type.
struct MetaCallback
{
    QString displayName;
    QString description;
};
