/*
 * Gives every record writer the same pieces: a comparison of stored and requested values, the
 * merge that decides which columns a save writes or refuses, the locked read of a row, and plain
 * INSERT, UPDATE and DELETE statements with values bound by position. A save can read the row with
 * LockAndRead, pass it to Merge with the values the operator read, and write the result with
 * Update, all inside InTransaction.
 */
#include "rowwrite.h"

#include <QDateTime>

namespace RowWrite {

// Answers a reference to one static, so a test can assign a shorter wait that every later
// LockAndRead uses.
int& WaitMs() {
    static int ms = 5000;
    return ms;
}

const QString& BusyText() {
    static const QString text = QStringLiteral(
        "Otro operador está grabando esta cuenta. Espere unos instantes e inténtelo nuevamente: "
        "no se grabó nada.");
    return text;
}

namespace {

QDateTime AsDateTime(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    QString text = v.toString().trimmed();
    // Text such as "yyyy-MM-dd hh:mm:ss" gets its blank turned into "T" so the ISO parser accepts
    // it; text it cannot parse gives an invalid date-time.
    text.replace(u' ', u'T');
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

bool IsNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    // Bool counts as a number, so true is the same as 1 and as "1".
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

} // namespace

bool Same(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime) {
        const QDateTime x = AsDateTime(a), y = AsDateTime(b);
        // An invalid side makes the pair differ; toSecsSinceEpoch drops milliseconds, so two
        // values within the same second are the same.
        return x.isValid() && y.isValid() && x.toSecsSinceEpoch() == y.toSecsSinceEpoch();
    }
    if (IsNumber(a) || IsNumber(b)) {
        bool okA = false, okB = false;
        // Example: Int 5 and "5.0" both give 5.0 and are the same; if either side does not convert
        // ("abc" beside 5), the text comparison below decides.
        const double x = a.toDouble(&okA), y = b.toDouble(&okB);
        if (okA && okB)
            return x == y;
    }
    return a.toString() == b.toString();
}

bool Holds(const QVariantMap& row, const QVariantMap& wanted) {
    return Differing(row, wanted).isEmpty();
}

QStringList Differing(const QVariantMap& row, const QVariantMap& wanted) {
    QStringList differing;
    for (auto it = wanted.constBegin(); it != wanted.constEnd(); ++it) {
        const auto stored = row.constFind(it.key());
        // A column absent from row counts as differing, so Holds is false for it.
        if (stored == row.constEnd() || !Same(*stored, *it))
            differing << it.key();
    }
    return differing;
}

QVariantMap Merge(const QVariantMap& stored, const QVariantMap& before, const QVariantMap& after,
                  const QString& conflictText) {
    QVariantMap write;
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        const QVariant now = stored.value(it.key());
        // A column already stored as requested is left out, whether nobody changed it or another
        // operator made the same change.
        if (Same(now, *it))
            continue;
        // Example: read A=1, requested A=2; stored 3 refuses the save, stored 2 writes nothing,
        // stored 1 writes 2. A column missing from stored reads as a null value, and the first
        // conflict in key order throws before anything is returned.
        if (!Same(now, before.value(it.key())))
            throw DataError(DataError::ChangedByOther, conflictText);
        write.insert(it.key(), *it);
    }
    return write;
}

QVariantMap LockAndRead(Connection& db, const QString& table, const QString& keyColumn,
                        const QString& key, const QStringList& columns) {
    const std::vector<Dialect::Bound> statements =
        db.dialect().lockAndRead(table, keyColumn, key, columns, WaitMs());
    // Every statement but the last is run for its effect; the last is the query whose rows are
    // read, so the dialect's list must hold at least one statement.
    for (size_t i = 0; i + 1 < statements.size(); ++i)
        db.execute(statements[i].sql, statements[i].binds);
    QVariantMap row;
    db.forEachRow(statements.back().sql, statements.back().binds, [&](const Connection::Row& r) {
        // Values are taken by position in the order of columns and keyed in capitals; a second row
        // would overwrite the first one's values.
        for (int c = 0; c < columns.size(); ++c)
            row.insert(columns[c].toUpper(), r.value(c));
    });
    return row;
}

void Insert(Connection& db, const QString& table, const QVariantMap& values) {
    const Dialect& d = db.dialect();
    QStringList names, marks;
    QVariantList binds;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        names << d.name(it.key());
        marks << QStringLiteral("?");
        // Names, marks and binds grow in the same pass, so each placeholder lines up with its
        // column.
        binds << *it;
    }
    db.execute(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(d.name(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        binds);
}

int Update(Connection& db, const QString& table, const QString& keyColumn, const QString& key,
           const QVariantMap& values) {
    // An empty change sends no statement and answers 0 rows.
    if (values.isEmpty())
        return 0;
    const Dialect& d = db.dialect();
    QStringList sets;
    QVariantList binds;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        sets << d.name(it.key()) + QStringLiteral(" = ?");
        binds << *it;
    }
    // The key is bound last because its placeholder follows all of the SET ones.
    binds << key;
    // The key column is trimmed in the WHERE, so a stored key with trailing blanks still matches
    // the given key.
    return db.execute(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
            .arg(d.name(table), sets.join(QStringLiteral(", ")), d.trim(d.name(keyColumn))),
        binds);
}

int Delete(Connection& db, const QString& table, const QString& keyColumn, const QString& key) {
    const Dialect& d = db.dialect();
    return db.execute(
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(d.name(table), d.trim(d.name(keyColumn))),
        {key});
}

} // namespace RowWrite
