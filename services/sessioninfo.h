#pragma once

#include "connection.h"
#include "recordset.h"

#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>

// The session's connection and the operations on it that every screen uses.
// Table and column names passed here must be plain identifiers (checked);
// every value travels as a bound parameter.
class SessionInfo {
public:
    static SessionInfo& instance();

    QString server, database, user, password;
    QString sslMode; // PostgreSQL's encryption (ConnectionValues::sslMode); "" leaves it to libpq

    // Text that lets other components reach the same database (no password).
    QString ConnectionText() const;

    // Opens the connection with the values above (options and mode select
    // nothing). On failure prints why on standard error (never the password)
    // and leaves Connected() false.
    void Connect(int options = 0, int mode = 3);
    // Connect without a word: the failure, if any, is answered.
    std::optional<DataError> TryConnect();
    // Prints on standard error why the database could not be opened.
    void ReportConnectFailure(const DataError& failure) const;
    // Opens the embedded default, as Connect does: a SQLite file in the
    // user's data folder, created complete with schema and demo data on first
    // start, its path printed on standard output and kept as the database. A
    // file there that lacks what the program needs is refused, with what to do.
    void ConnectDefault();
    bool Connected() const { return connection_ != nullptr; }
    ::Connection& Connection(); // throws DataError when not connected
    void Disconnect();
    // Installs an open connection (tests).
    void Attach(std::unique_ptr<::Connection> connection);

    void OpenRecordset(const QString& sql, RecordSet& rs,
                       RecordSet::Mode mode = RecordSet::Mode::ReadOnly,
                       const QVariantList& binds = {});

    // Whether a row of table holds value in column (compared trimmed, as text
    // when kind is 8). extraCondition is ANDed, with its own bound values (a
    // leading WHERE is dropped); an empty value with an extra condition leaves
    // the rows to the condition alone. A record set passed in receives the
    // matching rows (updatable).
    bool Exists(const QString& table, const QVariant& value, const QString& column,
                RecordSet* rs = nullptr, int kind = 8, const QString& extraCondition = {},
                const QVariantList& extraBinds = {});

    // textColumn of the row whose keyColumn holds key; defaultText when none.
    QString LookupText(const QString& table, const QVariant& key, const QString& textColumn,
                       const QString& keyColumn, int kind = 8, const QString& defaultText = {});

    // Lets the operator pick a row of table (searchable by code or description):
    // every row the condition selects, in key order, with the key, second and
    // description columns. extraCondition begins with "WHERE" or is empty.
    // Rows whose flag markColumn is set are shown apart, with markNote.
    // Answers the picked key, nothing when the operator gave up.
    std::optional<QString> ShowLookup(const QString& table, const QString& keyColumn,
                                      const QString& secondColumn, const QString& descriptionColumn,
                                      const QString& extraCondition = {},
                                      const QVariantList& extraBinds = {},
                                      const QString& markColumn = {}, const QString& markNote = {});

    // Lets the operator pick one of the statement's rows (searchable by any of
    // its columns) and answers the picked row's keyColumn, nothing when the
    // operator gave up. The statement's names come from the program's
    // constants or CheckedName; its values are bound. The window is titled
    // after table (see LookupTitle) and headed in the operator's words.
    std::optional<QString> LookupQuery(const QString& sql, const QString& keyColumn,
                                       const QVariantList& binds = {}, const QString& table = {});

    int Execute(const QString& sql, const QVariantList& binds = {});

    // Column types as a row set gives them (FieldInfo::type). Text columns;
    // whole-number columns (A, asked first); decimal and floating-point
    // columns (B). A type is at most one of the three.
    bool IsTextType(QMetaType::Type type) const;
    bool IsNumericTypeA(QMetaType::Type type) const;
    bool IsNumericTypeB(QMetaType::Type type) const;

private:
    SessionInfo() = default;
    std::unique_ptr<::Connection> connection_;
};

// Checks a table or column name against the plain identifier pattern and
// answers it (throws DataError when it is not one). A name with "-" or blanks
// is accepted only bracketed, "[MA_CASH-DETALLE]", and answered without them.
QString CheckedName(const QString& name);
