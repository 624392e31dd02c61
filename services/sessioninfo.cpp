/*
 * Holds the session's login values and its one database connection, opened by Connect from the
 * given server or by ConnectDefault from a local SQLite file, and answers the queries the screens
 * make through it. Table and column names pass CheckedName before the dialect writes them into
 * SQL, while values, including those of extra conditions, travel as binds. The lookup methods read
 * rows as text into a LookupRequest, show it through Dialogs and answer the key of the picked row.
 * Connection() throws while nothing is open, so every query method fails the same way without a
 * connection.
 */
#include "sessioninfo.h"

#include "dataerror.h"
#include "dbadmin.h"
#include "dialect.h"
#include "dialogs.h"
#include "errorreporter.h"
#include "lookupcaptions.h"
#include "widgets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>

namespace {

QString trimmedText(const QVariant& value) {
    return ErrorReporter::instance().NullToEmpty(value).trimmed();
}

// An extra condition may come with or without its leading WHERE; it is
// always joined to the statement's own condition.
QString conditionBody(const QString& condition) {
    static const QRegularExpression where(QStringLiteral("^\\s*WHERE\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Example: " where ACTIVA = 1" becomes "ACTIVA = 1"; the \b leaves a condition that begins
    // with a longer word such as "WHEREVER" untouched.
    return QString(condition).remove(where).trimmed();
}

// The rows of a lookup list: every row of the set, every column as text.
LookupRequest lookupRows(RecordSet& rs) {
    LookupRequest request;
    const QList<FieldInfo> fields = rs.fields();
    for (const FieldInfo& field : fields)
        request.columns << field.name;
    const ErrorReporter& reporter = ErrorReporter::instance();
    const int columns = int(fields.size());
    // The column count is set before any text goes in, and texts are then appended row by row,
    // column by column.
    request.rows.setColumnCount(columns);
    for (; !rs.eof(); rs.moveNext()) {
        for (int c = 0; c < columns; ++c)
            request.rows.appendText(reporter.NullToEmpty(rs.value(c)));
    }
    return request;
}

// The key of the row the operator picks from the list, nothing without a pick.
std::optional<QString> pickedKey(const LookupRequest& request) {
    const std::optional<int> picked = Dialogs::get().lookup(request);
    // A cancelled list, an index outside the rows or a key column outside the row width all give
    // nothing.
    if (!picked || *picked < 0 || *picked >= request.rows.size())
        return std::nullopt;
    if (request.keyColumn < 0 || request.keyColumn >= request.rows.columnCount())
        return std::nullopt;
    return request.rows.text(*picked, request.keyColumn);
}

void printLine(FILE* stream, const QString& text) {
    // The stream is flushed at once so the line appears even if the program stops right after.
    std::fputs(qPrintable(text + u'\n'), stream);
    std::fflush(stream);
}

} // namespace

QString CheckedName(const QString& name) {
    // Accepts a name in brackets that starts with a letter or underscore and holds only letters,
    // digits, underscores, blanks and hyphens: "[Cuenta Madre]" gives "Cuenta Madre"; a blank
    // before the closing bracket, or anything else, throws DatabaseFailure.
    static const QRegularExpression bracketed(QStringLiteral("^\\[([A-Za-z_][A-Za-z0-9_ -]*)\\]$"));
    const QString trimmed = name.trimmed();
    if (IsPlainName(trimmed))
        return trimmed;
    const auto match = bracketed.match(trimmed);
    if (match.hasMatch() && !match.captured(1).endsWith(u' '))
        return match.captured(1);
    throw DataError(DataError::DatabaseFailure,
                    QStringLiteral("Nombre de tabla o columna no válido: \"%1\"").arg(name));
}

// Never destroyed: the connection must close while Qt's database registry is
// still alive, so it is closed when the application object goes, not at exit.
SessionInfo& SessionInfo::instance() {
    static SessionInfo* session = new SessionInfo;
    return *session;
}

namespace {
void closeAtApplicationEnd() {
    static bool registered = false;
    // Registers the post routine once, and only once an application object exists; without one it
    // is tried again on the next successful connect.
    if (registered || !QCoreApplication::instance())
        return;
    // qAddPostRoutine runs while the application object is being destroyed, when the database
    // registry still exists.
    qAddPostRoutine([] { SessionInfo::instance().Disconnect(); });
    registered = true;
}
} // namespace

QString SessionInfo::ConnectionText() const {
    // The same keyed format ReportArguments builds, without the report name and the closing
    // "brex@;" entry.
    QString text = QStringLiteral("@Server=%1;@DbName=%2;@Usuario=%3;").arg(server, database, user);
    if (!sslMode.isEmpty())
        text += QStringLiteral("@SSL=%1;").arg(sslMode);
    return text;
}

namespace {
// Messages start with the name of the program that says them (kt410, kt410r).
QString ProgramName() {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("kt410") : name;
}

void cannotOpen(const QString& database, const std::exception& error) {
    const auto* data = dynamic_cast<const DataError*>(&error);
    // A DataError's own description is preferred over what(), which for any other exception is
    // read as UTF-8.
    const QString why = data ? data->description() : QString::fromUtf8(error.what());
    printLine(
        stderr,
        database.isEmpty()
            ? QStringLiteral("%1: no se pudo abrir la base de datos: %2").arg(ProgramName(), why)
            : QStringLiteral("%1: no se pudo abrir la base de datos \"%2\": %3")
                  .arg(ProgramName(), database, why));
}
} // namespace

// The two values the suite passes (0, 3) select nothing here: every
// connection is opened the same way.
void SessionInfo::Connect(int, int) {
    if (const auto failure = TryConnect())
        ReportConnectFailure(*failure);
}

std::optional<DataError> SessionInfo::TryConnect() {
    // The old connection is dropped first, so a failed attempt leaves the session with no
    // connection rather than a stale one.
    connection_.reset();
    try {
        connection_ =
            Connection::open({server.trimmed(), database.trimmed(), user, password, sslMode});
        closeAtApplicationEnd();
    } catch (const DataError& error) {
        return error;
    } catch (const std::exception& error) {
        // Any other standard exception becomes DatabaseFailure with its text, so callers get a
        // DataError value for both kinds.
        return DataError(DataError::DatabaseFailure, QString::fromUtf8(error.what()));
    }
    return std::nullopt;
}

void SessionInfo::ReportConnectFailure(const DataError& failure) const {
    cannotOpen(database.trimmed(), failure);
}

void SessionInfo::ConnectDefault() {
    connection_.reset();
    const QString path = DbAdmin::DefaultDatabasePath();
    try {
        if (!QFileInfo::exists(path))
            DbAdmin::CreateDefaultDatabase(path);
        auto connection = Connection::open({QStringLiteral("sqlite"), path, user, password});
        // An incomplete file is refused before it is attached, so connection_ stays empty and
        // database keeps its old value.
        const QString missing = DbAdmin::MissingPieces(*connection);
        if (!missing.isEmpty())
            throw DataError(
                DataError::DatabaseFailure,
                QStringLiteral("la base de datos predeterminada está incompleta (%1); quizás se "
                               "interrumpió su creación. Bórrela o cámbiele el nombre y vuelva a "
                               "iniciar el programa: se creará de nuevo con la empresa de "
                               "demostración.")
                    .arg(missing));
        connection_ = std::move(connection);
        closeAtApplicationEnd();
        // database changes only after success, to the file's path, which ConnectionText and later
        // messages then use.
        database = path;
        printLine(stdout, QStringLiteral("%1: base de datos %2").arg(ProgramName(), path));
    } catch (const std::exception& error) {
        // A standard exception from creating, opening or checking the file is printed on stderr
        // instead of propagating.
        cannotOpen(path, error);
    }
}

::Connection& SessionInfo::Connection() {
    if (!connection_)
        throw DataError(DataError::DatabaseFailure,
                        QStringLiteral("No hay conexión con la base de datos"));
    return *connection_;
}

void SessionInfo::Disconnect() {
    connection_.reset();
}

void SessionInfo::Attach(std::unique_ptr<::Connection> connection) {
    // The previous connection, if any, is destroyed as the pointer is replaced.
    connection_ = std::move(connection);
}

void SessionInfo::OpenRecordset(const QString& sql, RecordSet& rs, RecordSet::Mode mode,
                                const QVariantList& binds) {
    // Opening goes through Connection(), so with no connection it throws before rs is touched.
    rs.open(Connection(), sql, binds, mode);
}

// Kind 8 compares the column and the value as trimmed texts; any other kind
// compares the column with the value as given. An empty value with an extra
// condition leaves the choice of rows to the condition alone.
bool SessionInfo::Exists(const QString& table, const QVariant& value, const QString& column,
                         RecordSet* rs, int kind, const QString& extraCondition,
                         const QVariantList& extraBinds) {
    auto& db = Connection();
    const Dialect& dialect = db.dialect();
    const QString tableName = dialect.name(CheckedName(table));
    const QString extra = conditionBody(extraCondition);

    QStringList conditions;
    QVariantList binds;
    // valueGiven is false only for an empty (trimmed) value together with an extra condition; an
    // empty value without a condition still compares the column.
    const bool valueGiven = !(extra.size() > 0 && trimmedText(value).isEmpty());
    if (valueGiven) {
        const QString columnName = dialect.name(CheckedName(column));
        if (kind == 8) {
            conditions << dialect.trim(columnName) + QStringLiteral(" = ?");
            binds << trimmedText(value);
        } else {
            conditions << columnName + QStringLiteral(" = ?");
            binds << value;
        }
    }
    if (!extra.isEmpty()) {
        conditions << QStringLiteral("(%1)").arg(extra);
        // The value's bind comes first and the extra binds after, matching the order of their
        // placeholders: value "" with extra "WHERE X = ?" gives " WHERE (X = ?)" bound to the
        // extra binds alone.
        binds << extraBinds;
    }
    const QString where =
        conditions.isEmpty() ? QString()
                             : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));

    // With a row set, the matching rows stay open for editing and the answer is whether there is a
    // first row; without one, only a single constant is fetched.
    if (rs) {
        rs->open(db, QStringLiteral("SELECT * FROM ") + tableName + where, binds,
                 RecordSet::Mode::Updatable);
        return !rs->eof();
    }
    // A null scalar means no row matched.
    return !db.scalar(dialect.selectFirst(1, QStringLiteral("1 FROM ") + tableName + where), binds)
                .isNull();
}

QString SessionInfo::LookupText(const QString& table, const QVariant& key,
                                const QString& textColumn, const QString& keyColumn, int kind,
                                const QString& defaultText) {
    auto& db = Connection();
    const Dialect& dialect = db.dialect();
    const QString keyName = dialect.name(CheckedName(keyColumn));
    const QString body =
        QStringLiteral("%1 FROM %2 WHERE %3 = ?")
            .arg(dialect.name(CheckedName(textColumn)), dialect.name(CheckedName(table)),
                 kind == 8 ? dialect.trim(keyName) : keyName);
    RecordSet rs;
    // Under kind 8 the bound key is trimmed too, matching the trimmed column above.
    rs.open(db, dialect.selectFirst(1, body), {kind == 8 ? QVariant(trimmedText(key)) : key});
    if (rs.eof())
        return defaultText;
    // The text column is the only one selected, so it is the first field; a null value gives an
    // empty text, while no row at all gives defaultText.
    return ErrorReporter::instance().NullToEmpty(rs.value(rs.fields().first().name));
}

// Offers every row of the table (or of the condition), in key order, with the
// key, second and description columns.
std::optional<QString> SessionInfo::ShowLookup(const QString& table, const QString& keyColumn,
                                               const QString& secondColumn,
                                               const QString& descriptionColumn,
                                               const QString& extraCondition,
                                               const QVariantList& extraBinds,
                                               const QString& markColumn, const QString& markNote) {
    const FreedMemoryReturn freed; // once the list and its rows are gone
    auto& db = Connection();
    const Dialect& dialect = db.dialect();
    QStringList names{CheckedName(keyColumn)};
    // Blank names are skipped and a name already listed, in any case, is not repeated, so the key
    // comes first and appears once.
    for (const QString& column : {secondColumn, descriptionColumn}) {
        if (column.trimmed().isEmpty())
            continue;
        const QString checked = CheckedName(column);
        if (!names.contains(checked, Qt::CaseInsensitive))
            names << checked;
    }
    QStringList selected;
    for (const QString& name : names)
        selected << dialect.name(name);
    // The flag comes last, read apart from the columns shown.
    const bool marking = !markColumn.trimmed().isEmpty();
    QStringList read = selected;
    if (marking)
        read << dialect.name(CheckedName(markColumn));
    QString sql = QStringLiteral("SELECT %1 FROM %2")
                      .arg(read.join(QStringLiteral(", ")), dialect.name(CheckedName(table)));
    const QString extra = conditionBody(extraCondition);
    if (!extra.isEmpty())
        sql += QStringLiteral(" WHERE ") + extra;
    // Rows come in key order, because the first selected column is always the key.
    sql += QStringLiteral(" ORDER BY ") + selected.first();

    // Texts straight from the read into the list's rows: a row set's copy of
    // every row would cost as much again on a large chart.
    LookupRequest request;
    const ErrorReporter& reporter = ErrorReporter::instance();
    const int columns = int(selected.size());
    request.rows.setColumnCount(columns);
    db.forEachRow(sql, extraBinds, [&](const Connection::Row& r) {
        for (int c = 0; c < columns; ++c)
            request.rows.appendText(reporter.NullToEmpty(r.value(c)));
        if (marking) {
            // The mark column sits right after the shown ones, at index columns. Example: " 1 " or
            // "S" marks the row; NULL, "" and "0" do not.
            const QString flag = reporter.NullToEmpty(r.value(columns)).trimmed();
            request.marked << (!flag.isEmpty() && flag != QLatin1String("0"));
        }
    });
    // The title and headings use the checked names; only the first heading, the key's, gets the
    // true flag.
    request.title = LookupTitle(CheckedName(table));
    for (const QString& name : names)
        request.columns << LookupHeading(name, request.columns.isEmpty());
    if (marking)
        request.markNote = markNote;
    return pickedKey(request);
}

std::optional<QString> SessionInfo::LookupQuery(const QString& sql, const QString& keyColumn,
                                                const QVariantList& binds, const QString& table) {
    const FreedMemoryReturn freed; // once the list and its rows are gone
    RecordSet rs;
    rs.open(Connection(), sql, binds);
    LookupRequest request = lookupRows(rs);
    request.title = LookupTitle(table);
    const QString key = rs.field(keyColumn.trimmed()).name; // 3265 when the statement lacks it
    // indexOf answers -1 when the name is not among the columns, and pickedKey then gives nothing.
    request.keyColumn = int(request.columns.indexOf(key));
    for (int c = 0; c < request.columns.size(); ++c)
        request.columns[c] = LookupHeading(request.columns[c], c == request.keyColumn);
    return pickedKey(request);
}

int SessionInfo::Execute(const QString& sql, const QVariantList& binds) {
    // Answers whatever Connection::execute answers for the statement.
    return Connection().execute(sql, binds);
}

bool SessionInfo::IsTextType(QMetaType::Type type) const {
    // Text types are QString and QChar alone.
    return type == QMetaType::QString || type == QMetaType::QChar;
}

// Integer types of every width; Bool, Double and Float are not among them.
bool SessionInfo::IsNumericTypeA(QMetaType::Type type) const {
    switch (type) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool SessionInfo::IsNumericTypeB(QMetaType::Type type) const {
    // Floating-point types only.
    return type == QMetaType::Double || type == QMetaType::Float;
}
