// Filter lists in the "Name|pattern|Name|pattern||" form, as Qt's name filters.
#pragma once

#include <QStringList>
#include <string>

// One "Name (patterns)" entry per pair; ';' between patterns becomes a space.
QStringList QtNameFilters(const std::string& strFilter);
