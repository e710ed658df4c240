/*
 * Cuts the list at '|' and joins name and pattern pairs; an empty half ends it, as the closing
 * "||" does.
 */
#include "ui/app/save_filter.h"

QStringList QtNameFilters(const std::string& strFilter) {
    const QStringList parts = QString::fromStdString(strFilter).split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString strName = parts[i].trimmed();
        QString strPatterns = parts[i + 1].trimmed();
        if (strName.isEmpty() || strPatterns.isEmpty()) break;
        // "DXF|*.dxf;*.DXF" becomes "DXF (*.dxf *.DXF)"; a name's own parentheses are dropped
        // first.
        strPatterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt takes the patterns from the last parentheses of the entry.
        const QString strShown = strName.contains(QLatin1Char('(')) ? strName.section(QLatin1Char('('), 0, 0).trimmed() : strName;
        out << strShown + QStringLiteral(" (") + strPatterns + QStringLiteral(")");
    }
    return out;
}
