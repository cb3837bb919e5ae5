#pragma once

#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The rules of a style sheet: each selector with its declarations in order. A selector that
// appears twice collects both blocks.
inline QMap<QString, QStringList> StyleSheetBlocks(const QString& sheet) {
    QMap<QString, QStringList> blocks;
    static const QRegularExpression rule(QStringLiteral("([^{}]+)\\{([^{}]*)\\}"));
    for (auto it = rule.globalMatch(sheet); it.hasNext();) {
        const auto match = it.next();
        QStringList& declarations = blocks[match.captured(1).trimmed()];
        for (const QString& declaration : match.captured(2).split(QLatin1Char(';'))) {
            if (!declaration.trimmed().isEmpty()) {
                declarations.append(declaration.trimmed());
            }
        }
    }
    return blocks;
}
