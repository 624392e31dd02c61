/*
 * Describes table columns and converts values to and from their types. A Column is built either
 * from a declared SQL type text or from a driver's QSqlField; either way it gets a meta type, text
 * size, decimal scale, whole-number range, and whether it can be compared. toColumnValue turns a
 * value given for a write into the column's type and throws DataError when it cannot.
 * fromColumnValue normalises what a driver returns on reads. Both share the text parsers for
 * decimals and date-times.
 */
#include "columns.h"

#include "dataerror.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <limits>

namespace {

// Bounds handed to setWhole, held as qint64 so that they compare directly with any value toWhole
// produces.
constexpr qint64 int32Min = std::numeric_limits<qint32>::min();
constexpr qint64 int32Max = std::numeric_limits<qint32>::max();
constexpr qint64 int64Min = std::numeric_limits<qint64>::min();
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();

// Sets the meta type and the inclusive range that toWhole enforces.
void setWhole(Column& c, QMetaType::Type type, qint64 minimum, qint64 maximum) {
    c.info.type = type;
    c.minimum = minimum;
    c.maximum = maximum;
}

// Every integer meta type a driver may report counts as whole, signed or not.
bool isWhole(QMetaType::Type t) {
    return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Short ||
           t == QMetaType::UInt || t == QMetaType::ULongLong || t == QMetaType::UShort ||
           t == QMetaType::Char || t == QMetaType::UChar || t == QMetaType::SChar ||
           t == QMetaType::Long || t == QMetaType::ULong;
}

bool isDecimal(QMetaType::Type t) {
    return t == QMetaType::Double || t == QMetaType::Float;
}

// The message carries the value's text and the column name; it serves every type mismatch and
// range failure.
[[noreturn]] void wrongType(const Column& c, const QVariant& value) {
    throw DataError(DataError::WrongType,
                    QStringLiteral("El valor \"%1\" no es válido para la columna %2.")
                        .arg(value.toString(), c.info.name));
}

bool isNumberType(int typeId) {
    return isWhole(QMetaType::Type(typeId)) || isDecimal(QMetaType::Type(typeId));
}

// Decimal text with "." or, when there is no ".", a single "," as separator.
bool parseDecimal(QString text, double& out) {
    // A comma becomes the separator only when there is no dot and exactly one comma: "1,5" reads
    // 1.5, while "1.234,5" and "1,234,5" fail the pattern below.
    text = text.trimmed();
    if (!text.contains(u'.') && text.count(u',') == 1)
        text.replace(u',', u'.');
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!number.match(text).hasMatch())
        return false;
    bool ok = false;
    out = text.toDouble(&ok);
    return ok;
}

// Whole numbers, flags given as bool, "True"/"False", and numeric text whose
// value is whole ("3", "3.0").
QVariant toWhole(const Column& c, const QVariant& value) {
    qint64 n = 0;
    if (value.typeId() == QMetaType::Bool) {
        // Flags become 1 or 0.
        n = value.toBool() ? 1 : 0;
    } else if (isWhole(QMetaType::Type(value.typeId()))) {
        n = value.toLongLong();
    } else {
        const QString text = value.toString().trimmed();
        bool ok = false;
        double d = 0;
        if (isDecimal(QMetaType::Type(value.typeId()))) {
            // Decimal values go through the whole-value check below.
            d = value.toDouble();
        } else if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            d = 1;
        } else if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            d = 0;
        } else {
            // Plain integer text is taken as it is; other text must read as a decimal, so "3.0"
            // gives 3.0 and passes while "3.5" fails below.
            n = text.toLongLong(&ok);
            if (!ok && !parseDecimal(text, d))
                wrongType(c, value);
        }
        if (!ok) {
            // The bound keeps the cast inside qint64's range (NaN fails the test too), and the
            // round trip refuses any fraction.
            if (!(d >= -9.2e18 && d <= 9.2e18) || d != double(qint64(d)))
                wrongType(c, value);
            n = qint64(d);
        }
    }
    // Then the column's own range applies: 300 for a TINYINT column (0 to 255) is refused.
    if (n < c.minimum || n > c.maximum)
        wrongType(c, value);
    // Only a LongLong column gets a 64-bit value; the ranges set for other whole columns fit an
    // int.
    if (c.info.type == QMetaType::LongLong)
        return QVariant::fromValue<qint64>(n);
    return int(n);
}

// Tries formats from most to least precise and stops at the first that parses: ISO with and then
// without milliseconds, the listed year-first and day-first patterns, and then a date alone, which
// becomes the start of that day. An invalid result means nothing matched.
QDateTime parseDateTime(const QString& text) {
    const QString t = text.trimmed();
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(t, Qt::ISODate);
    static const char* const formats[] = {
        "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "dd/MM/yyyy HH:mm:ss",
        "dd/MM/yyyy HH:mm",        "d/M/yyyy H:mm:ss",    "d/M/yyyy H:mm"};
    for (const char* f : formats) {
        if (dt.isValid())
            break;
        dt = QDateTime::fromString(t, QLatin1String(f));
    }
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (d.isValid())
            dt = d.startOfDay();
    }
    if (!dt.isValid()) {
        QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
        if (!d.isValid())
            d = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
        if (d.isValid())
            dt = d.startOfDay();
    }
    return dt;
}

} // namespace

QString sqliteDateTime(const QDateTime& dt) {
    // Milliseconds are written only when nonzero, so a whole-second value gives the shorter form.
    return dt.time().msec() != 0 ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                                 : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

Column columnFromDeclared(const QString& name, const QString& declaredType) {
    Column c;
    c.info.name = name;
    // Matching is by substring on the upper-cased text, so the order of the tests decides:
    // SMALLINT and BIGINT also contain INT, and DATETIME contains both DATE and TIME, so the wider
    // names are tested first.
    const QString t = declaredType.trimmed().toUpper();
    // The first number after a parenthesis is the size: "VARCHAR(30)" gives 30, and a type without
    // one keeps size unset.
    static const QRegularExpression sizePattern(QStringLiteral("\\(\\s*(\\d+)"));
    if (t.contains(QLatin1String("INT"))) {
        if (t.contains(QLatin1String("SMALLINT")) || t == QLatin1String("INT2"))
            setWhole(c, QMetaType::Int, -32768, 32767);
        else if (t.contains(QLatin1String("TINYINT")))
            setWhole(c, QMetaType::Int, 0, 255);
        else if (t.contains(QLatin1String("BIGINT")) || t == QLatin1String("INT8"))
            setWhole(c, QMetaType::LongLong, int64Min, int64Max);
        else
            setWhole(c, QMetaType::Int, int32Min, int32Max);
    } else if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) ||
               t.contains(QLatin1String("TEXT"))) {
        c.info.type = QMetaType::QString;
        const auto m = sizePattern.match(t);
        if (m.hasMatch())
            c.info.size = m.captured(1).toInt();
    } else if (t.contains(QLatin1String("BLOB")) || t.contains(QLatin1String("BINARY"))) {
        c.info.type = QMetaType::QByteArray;
        // Binary columns are marked not comparable.
        c.comparable = false;
    } else if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) ||
               t.contains(QLatin1String("DOUB")) || t.contains(QLatin1String("NUMERIC")) ||
               t.contains(QLatin1String("DECIMAL")) || t.contains(QLatin1String("MONEY"))) {
        c.info.type = QMetaType::Double;
        // The number after the comma is the scale: "DECIMAL(10,2)" gives 2, and "DECIMAL(10)"
        // leaves scale unset.
        static const QRegularExpression scalePattern(QStringLiteral("\\(\\s*\\d+\\s*,\\s*(\\d+)"));
        const auto m = scalePattern.match(t);
        if (m.hasMatch())
            c.info.scale = m.captured(1).toInt();
    } else if (t.contains(QLatin1String("BOOL"))) {
        c.info.type = QMetaType::Bool;
    } else if (t.contains(QLatin1String("DATETIME")) || t.contains(QLatin1String("TIMESTAMP"))) {
        c.info.type = QMetaType::QDateTime;
        c.timestamp = true;
    } else if (t.contains(QLatin1String("DATE"))) {
        c.info.type = QMetaType::QDate;
    } else if (t.contains(QLatin1String("TIME"))) {
        c.info.type = QMetaType::QTime;
    }
    return c;
}

Column columnFromField(const QSqlField& field, DbKind kind, bool odbc) {
    Column c;
    c.info.name = field.name();
    // Starts from the driver's meta type; the driver's own type number then refines whole-number
    // columns.
    c.info.type = QMetaType::Type(field.metaType().id());
    const int sqlType = field.typeID();
    if (odbc) {
        // ODBC SQL types: SMALLINT 5, TINYINT -6, INTEGER 4, BIGINT -5.
        if (sqlType == 5)
            setWhole(c, QMetaType::Int, -32768, 32767);
        else if (sqlType == -6)
            setWhole(c, QMetaType::Int, 0, 255);
        else if (sqlType == 4)
            setWhole(c, QMetaType::Int, int32Min, int32Max);
        else if (sqlType == -5)
            setWhole(c, QMetaType::LongLong, int64Min, int64Max);
        // Long texts stay comparable on every kind but SQL Server.
        if (sqlType == -1 || sqlType == -10) // long (w)varchar
            c.comparable = kind != DbKind::SqlServer;
    } else if (kind == DbKind::Postgres) {
        // PostgreSQL type numbers: int2 21, int4 23, int8 20.
        if (sqlType == 21)
            setWhole(c, QMetaType::Int, -32768, 32767);
        else if (sqlType == 23)
            setWhole(c, QMetaType::Int, int32Min, int32Max);
        else if (sqlType == 20)
            setWhole(c, QMetaType::LongLong, int64Min, int64Max);
    }
    // A whole column that no type number matched gets the full int or 64-bit range, and its type
    // becomes Int or LongLong; a Short field, for example, becomes Int with the int range.
    if (isWhole(c.info.type) && c.minimum == 0 && c.maximum == 0)
        setWhole(c, c.info.type == QMetaType::LongLong ? QMetaType::LongLong : QMetaType::Int,
                 c.info.type == QMetaType::LongLong ? int64Min : int32Min,
                 c.info.type == QMetaType::LongLong ? int64Max : int32Max);
    if (c.info.type == QMetaType::QString && field.length() > 0)
        c.info.size = field.length();
    // A negative precision means the driver could not tell, and scale stays unset.
    if (isDecimal(c.info.type) && field.precision() >= 0)
        c.info.scale = field.precision();
    if (c.info.type == QMetaType::QByteArray)
        c.comparable = false;
    // Only a QDateTime column is a timestamp; a date-only column is not.
    c.timestamp = c.info.type == QMetaType::QDateTime;
    return c;
}

QVariant toColumnValue(const Column& c, const QVariant& value, DbKind kind) {
    // An absent value writes NULL, whatever the column.
    if (value.isNull() || !value.isValid())
        return QVariant();
    const QMetaType::Type type = c.info.type;
    const bool text = value.typeId() == QMetaType::QString;
    // Blank text for any typed column that is not text writes NULL; a text column keeps it, blanks
    // included.
    if (type != QMetaType::QString && type != QMetaType::UnknownType && text &&
        value.toString().trimmed().isEmpty())
        return QVariant();

    if (isWhole(type))
        return toWhole(c, value);

    if (isDecimal(type)) {
        // Flags give 1.0 or 0.0 and numbers keep their value; text must pass parseDecimal, so
        // "1,5" writes 1.5.
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? 1.0 : 0.0;
        if (isNumberType(value.typeId()))
            return value.toDouble();
        double d = 0;
        if (!parseDecimal(value.toString(), d))
            wrongType(c, value);
        return d;
    }

    if (type == QMetaType::Bool) {
        // Numbers are true when nonzero; text accepts true, 1 or -1 and false or 0 in any case,
        // and anything else throws.
        if (value.typeId() == QMetaType::Bool || isNumberType(value.typeId()))
            return value.toBool();
        const QString t = value.toString().trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("-1"))
            return true;
        if (t == QLatin1String("false") || t == QLatin1String("0"))
            return false;
        wrongType(c, value);
    }

    if (type == QMetaType::QDateTime || type == QMetaType::QDate) {
        QDateTime dt;
        // A date starts at midnight, and text goes through parseDateTime; any other type leaves dt
        // invalid and throws.
        if (value.typeId() == QMetaType::QDateTime)
            dt = value.toDateTime();
        else if (value.typeId() == QMetaType::QDate)
            dt = value.toDate().startOfDay();
        else if (text)
            dt = parseDateTime(value.toString());
        if (!dt.isValid())
            wrongType(c, value);
        // SQLite gets ISO text, which its files keep and which sorts in time order; other kinds
        // get the Qt date or date-time.
        if (type == QMetaType::QDate)
            return kind == DbKind::Sqlite ? QVariant(dt.date().toString(Qt::ISODate))
                                          : QVariant(dt.date());
        return kind == DbKind::Sqlite ? QVariant(sqliteDateTime(dt)) : QVariant(dt);
    }

    if (type == QMetaType::QString) {
        QString t;
        // Dates and flags become the same text forms that date columns and bindings use.
        if (value.typeId() == QMetaType::QDateTime)
            t = sqliteDateTime(value.toDateTime());
        else if (value.typeId() == QMetaType::QDate)
            t = value.toDate().toString(Qt::ISODate);
        else if (value.typeId() == QMetaType::Bool)
            t = value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        else
            t = value.toString();
        // A size of 0 means no limit; "ABCDE" for a 4-character column throws instead of being
        // cut.
        if (c.info.size > 0 && t.size() > c.info.size)
            throw DataError(DataError::ValueTooLong,
                            QStringLiteral("El texto \"%1\" es más largo que los %2 caracteres de "
                                           "la columna %3.")
                                .arg(t)
                                .arg(c.info.size)
                                .arg(c.info.name));
        return t;
    }

    // Text given for a blob is stored as its UTF-8 bytes.
    if (type == QMetaType::QByteArray)
        return text ? QVariant(value.toString().toUtf8()) : QVariant(value.toByteArray());
    // Columns of any other type take the value unchanged.
    return value;
}

// The raw value is taken by value: a read's value moves through unchanged.
QVariant fromColumnValue(const Column& c, QVariant raw) {
    // NULL comes back as an empty QVariant, whatever the column.
    if (raw.isNull())
        return QVariant();
    switch (c.info.type) {
    case QMetaType::Int:
        // SQLite's whole numbers come as long long: cast, not converted.
        if (raw.typeId() == QMetaType::LongLong)
            return int(*static_cast<const qlonglong*>(raw.constData()));
        // Other numbers are converted; a value already of the column's type, or text, falls
        // through unchanged.
        if (raw.typeId() != QMetaType::Int && isNumberType(raw.typeId()))
            return raw.toInt();
        break;
    case QMetaType::Double:
        if (raw.typeId() != QMetaType::Double && isNumberType(raw.typeId()))
            return raw.toDouble();
        break;
    case QMetaType::Bool:
        if (raw.typeId() != QMetaType::Bool && isNumberType(raw.typeId()))
            return raw.toBool();
        break;
    case QMetaType::QDateTime:
        // Only text is parsed; text that reads as no date-time is returned as it came.
        if (raw.typeId() == QMetaType::QString) {
            const QDateTime dt = parseDateTime(raw.toString());
            if (dt.isValid())
                return dt;
        }
        break;
    case QMetaType::QDate:
        if (raw.typeId() == QMetaType::QString) {
            const QDateTime dt = parseDateTime(raw.toString());
            if (dt.isValid())
                return dt.date();
        }
        break;
    case QMetaType::QString:
        // Any value that is not text becomes its string form for a text column.
        if (raw.typeId() != QMetaType::QString)
            return raw.toString();
        break;
    default:
        break;
    }
    return raw;
}
