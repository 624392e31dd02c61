/*
 * Trims leading and trailing blanks from the code columns of two tables, one table after another,
 * all in one transaction. For each table it reads the rows in which any listed column differs from
 * its trimmed form. Each column takes its trimmed value only when that value names an existing row
 * of the referenced table. A row whose key would change is skipped and named as a collision when
 * another pending row trims to the same key, or when the table already holds that key. Every other
 * changed row is updated by its old key.
 */
#include "paddedcodes.h"

#include "connection.h"

#include <QHash>
#include <QSet>
#include <vector>

namespace PaddedCodes {

namespace {

// A code column and the table and column of the rows it names.
struct Reference {
    const char* column;
    const char* table;
    const char* key;
};

// keyColumns counts the leading references that form the row's key; keyText, the key binds and the
// UPDATE's WHERE clause all read references[0..keyColumns), so it must not exceed
// references.size().
struct Table {
    const char* name;
    int keyColumns; // the first references are the row's key
    std::vector<Reference> references;
};

const Table Tables[] = {
    {"MA_CUENTASADIC",
     1,
     {{"CODIGO", "MA_CUENTAS", "CODIGO"},
      {"PROVINCIA", "TA_ESTADOS", "CODIGO"},
      {"PAIS", "TA_PAISES", "CODIGO"},
      {"DOCUMENTO_TIPO", "TA_TIPODOCUMENTO", "CODIGO"},
      {"IVA", "TA_CONDIVA", "CODIGO"},
      {"IDCOND_Cpra_Vta", "TA_CONDCPRAVTA", "IDCOND_CPRA_VTA"},
      {"IDCATEGORIA", "TA_CATEGORIA", "IDCATEGORIA"}}},
    {"MA_CUENTASCCOSTO",
     2,
     {{"CODIGO", "MA_CUENTAS", "CODIGO"}, {"CCOSTO", "TA_CCOSTO", "CODIGO"}}},
};

// Blanks removed from both ends, as LTRIM(RTRIM()) removes them.
QString spaceTrimmed(const QString& text) {
    // Only U+0020 is stripped, not tabs or other whitespace: "  1100 " gives from 2 and to 6, so
    // "1100"; an all-blank string gives "".
    qsizetype from = 0, to = text.size();
    while (from < to && text.at(from) == u' ')
        ++from;
    while (to > from && text.at(to - 1) == u' ')
        --to;
    return text.mid(from, to - from);
}

// For MA_CUENTASCCOSTO with values {"1 ", " 5"} this gives MA_CUENTASCCOSTO (CODIGO "1 ", CCOSTO "
// 5"); values needs at least keyColumns entries.
QString keyText(const Table& table, const QStringList& values) {
    QStringList parts;
    for (int k = 0; k < table.keyColumns; ++k)
        parts << QStringLiteral("%1 \"%2\"")
                     .arg(QLatin1String(table.references[size_t(k)].column), values.at(k));
    return QStringLiteral("%1 (%2)").arg(QLatin1String(table.name),
                                         parts.join(QStringLiteral(", ")));
}

} // namespace

Result Trim(Connection& db) {
    Result result;
    const Dialect& d = db.dialect();
    Transaction transaction(db);
    for (const Table& table : Tables) {
        const int n = int(table.references.size());
        QStringList columns, padded;
        for (const Reference& r : table.references) {
            columns << QLatin1String(r.column);
            // Rows are selected when any column is padded; an SQL comparison with NULL is not
            // true, so a null column alone never selects a row.
            padded << QStringLiteral("%1 <> %2")
                          .arg(QLatin1String(r.column), d.trim(QLatin1String(r.column)));
        }
        // The rows with a padded code, as they are and as they would be.
        struct Row {
            QStringList before, after;
            // before and after are compared as text, while was is what gets bound back for columns
            // left unchanged and for the old key.
            QVariantList was; // as read, nulls kept
        };
        std::vector<Row> rows;
        db.forEachRow(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                          .arg(columns.join(QStringLiteral(", ")), QLatin1String(table.name),
                               padded.join(QStringLiteral(" OR "))),
                      {}, [&](const Connection::Row& r) {
                          Row row;
                          for (int i = 0; i < n; ++i) {
                              row.was << r.value(i);
                              row.before << r.text(i);
                          }
                          rows.push_back(std::move(row));
                      });
        QHash<QString, bool> exists; // "table\tcode" -> whether that row exists
        // Caches each "table\tcode" lookup so a referenced code is queried once per table pass;
        // the cache starts empty for each table.
        auto names = [&](const Reference& r, const QString& code) {
            const QString key = QLatin1String(r.table) + u'\t' + code;
            if (const auto found = exists.constFind(key); found != exists.constEnd())
                return *found;
            const bool there =
                !db.scalar(d.selectFirst(1, QStringLiteral("1 FROM %1 WHERE %2 = ?")
                                                .arg(QLatin1String(r.table), QLatin1String(r.key))),
                           {code})
                     .isNull();
            exists.insert(key, there);
            return there;
        };
        QHash<QStringList, int> newKeys; // trimmed key -> rows that would take it
        for (Row& row : rows) {
            row.after = row.before;
            for (int i = 0; i < n; ++i) {
                const QString trimmed = spaceTrimmed(row.before.at(i));
                // A column is trimmed only if it was not null, was actually padded, is non-empty
                // once trimmed, and the trimmed code exists: " 1100" becomes "1100" only if the
                // referenced table has 1100.
                if (!row.was.at(i).isNull() && trimmed != row.before.at(i) && !trimmed.isEmpty() &&
                    names(table.references[size_t(i)], trimmed))
                    row.after[i] = trimmed;
            }
            // Every selected row counts toward newKeys, changed or not: an unpadded key 1100 and a
            // padded " 1100" both count toward 1100, which gives 2, so the padded row collides.
            ++newKeys[row.after.mid(0, table.keyColumns)];
        }
        QStringList keyWhere;
        for (int k = 0; k < table.keyColumns; ++k)
            keyWhere << QStringLiteral("%1 = ?").arg(
                QLatin1String(table.references[size_t(k)].column));
        const QString keyCondition = keyWhere.join(QStringLiteral(" AND "));
        const QString taken = d.selectFirst(
            1, QStringLiteral("1 FROM %1 WHERE %2").arg(QLatin1String(table.name), keyCondition));
        QStringList sets;
        for (const QString& c : columns)
            sets << c + QStringLiteral(" = ?");
        // Sets every reference column and finds the row by its old key; binds are the column
        // values followed by the old key values, in that order.
        const QString update =
            QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                .arg(QLatin1String(table.name), sets.join(QStringLiteral(", ")), keyCondition);
        for (const Row& row : rows) {
            if (row.after == row.before)
                continue;
            const QStringList oldKey = row.before.mid(0, table.keyColumns);
            const QStringList newKey = row.after.mid(0, table.keyColumns);
            QVariantList newKeyBinds, oldKeyBinds;
            for (int k = 0; k < table.keyColumns; ++k) {
                newKeyBinds << newKey.at(k);
                oldKeyBinds << row.was.at(k);
            }
            // The collision check applies only when the key itself changes; a row whose key stays
            // can still have its other columns trimmed.
            if (newKey != oldKey &&
                (newKeys.value(newKey) > 1 || !db.scalar(taken, newKeyBinds).isNull())) {
                result.collisions << keyText(table, oldKey);
                continue;
            }
            QVariantList binds;
            for (int i = 0; i < n; ++i)
                binds << (row.after.at(i) == row.before.at(i) ? row.was.at(i)
                                                              : QVariant(row.after.at(i)));
            db.execute(update, binds + oldKeyBinds);
            ++result.trimmed;
        }
    }
    // Nothing is committed until both tables are done; trimmed and collisions cover both tables.
    transaction.commit();
    return result;
}

} // namespace PaddedCodes
