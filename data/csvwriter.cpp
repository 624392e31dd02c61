#include "csvwriter.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace {

QString quoted(const QString& text) {
    const bool plain = !text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') &&
                       !text.contains(u'\r') &&
                       (text.isEmpty() || (!text.front().isSpace() && !text.back().isSpace()));
    if (plain)
        return text;
    QString inner = text;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

} // namespace

QString CsvWriter::field(const QVariant& value) {
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Sí") : QStringLiteral("No");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float: {
        // The shortest text that reads back as the same number, never with
        // an exponent or a thousands separator.
        QString text = QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
        text.replace(u'.', u',');
        return text;
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime at = value.toDateTime();
        return at.time() == QTime(0, 0) ? at.toString(QStringLiteral("dd/MM/yyyy"))
                                        : at.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    default:
        return quoted(value.toString());
    }
}

QString CsvWriter::line(const QVariantList& values) {
    QString text;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += u';';
        text += field(values.at(i));
    }
    return text;
}

QByteArray CsvWriter::document(const QStringList& header, const QList<QVariantList>& rows) {
    QStringList lines;
    lines.reserve(rows.size());
    for (const QVariantList& row : rows)
        lines << line(row);
    return documentOfLines(header, lines);
}

QByteArray CsvWriter::documentOfLines(const QStringList& header, const QStringList& lines) {
    QVariantList names;
    for (const QString& name : header)
        names << name;
    QString text = line(names) + QStringLiteral("\r\n");
    qsizetype size = text.size();
    for (const QString& l : lines)
        size += l.size() + 2;
    text.reserve(size);
    for (const QString& l : lines)
        text += l + QStringLiteral("\r\n");
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}
