#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

// A record as a form hands it over and gets it back: the header by column
// and the lines in sheet order, each by column; a document with further line
// sheets or one-row side records keeps them by table. A master is a header.
struct RecordContent {
    QVariantMap header;
    QList<QVariantMap> lines;
    QMap<QString, QList<QVariantMap>> sideLines = {};  // further line tables, lines in sheet order
    QMap<QString, QVariantMap> sideRows = {};           // one-row side tables, by column
};

// A numbered document is a record with lines.
using Document = RecordContent;
