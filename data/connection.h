#pragma once

#include "dataerror.h"
#include "dialect.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

// What the suite's command line names: which database, and who.
// server selects the kind:
//   ""  or "sqlite"           SQLite file named by database
//   "pg:HOST[:PORT]"          PostgreSQL database on that server
//   "odbc:DSN" or "DRIVER=…"  an ODBC data source (database, when given, is
//                             the database to use on it); the suite's command
//                             line can only carry the first form
// sslMode asks PostgreSQL for an encrypted connection: "disable", "require",
// "verify-ca" or "verify-full" (libpq's sslmode; the certificates come from
// PGSSLROOTCERT, PGSSLCERT and PGSSLKEY). Empty leaves it to libpq (PGSSLMODE,
// else "prefer"); the other kinds refuse any mode.
// An empty password leaves libpq to find one (PGPASSWORD, ~/.pgpass, the
// service file); a PostgreSQL server that then still asks for one is
// refused with DataError::PasswordRequired, a wrong one with
// DataError::PasswordRefused.
struct ConnectionValues {
    QString server;
    QString database;
    QString user;
    QString password;
    QString sslMode = {};
};

// The sslMode values kt410 accepts, lower-cased; "" when the text is none of them.
QString CheckedSslMode(const QString& text);

// One open database connection and its dialect. Every value a statement uses
// is a bound parameter ("?" placeholders, bound in order).
class Connection {
public:
    // Opens the connection; throws DataError with a clear text when it cannot.
    // A SQLite file that does not exist is an error (nothing is created).
    static std::unique_ptr<Connection> open(const ConnectionValues& values);
    // As open(), but a SQLite file that does not exist yet is created empty.
    // Other kinds open as open() does: their databases are made on the server.
    static std::unique_ptr<Connection> create(const ConnectionValues& values);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const Dialect& dialect() const { return *dialect_; }
    DbKind kind() const { return dialect_->kind(); }
    const ConnectionValues& values() const { return values_; }

    // Bound values of type bool go to the database as 1 and 0 (flags are
    // whole-number columns on every kind); date-times as the wall-clock time
    // they hold, whatever the zones of client and server. A failed statement
    // throws DataError and rolls the open transaction back at once: until its
    // outermost commit or rollback, further statements in it are refused.
    // When the server went away (ConnectionLost), the next operation outside
    // a transaction opens the connection again.
    // Runs a statement that returns no rows; answers the number of rows affected.
    int execute(const QString& sql, const QVariantList& binds = {});
    // First column of the first row, or a null QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& binds = {});

    // Reads the rows of a query forward, handing each to fn without keeping
    // them: for reads of whole tables (the account tree) where a RecordSet's
    // copy of every row would cost more than the read itself.
    class Row {
    public:
        QVariant value(int column) const { return query_.value(column); }
        QString text(int column) const { return query_.value(column).toString(); }
        // value(column).toInt(), without the general conversion when the
        // driver gave a whole number already (flags and counts of whole tables).
        int integer(int column) const;

    private:
        friend class Connection;
        explicit Row(const QSqlQuery& query) : query_(query) {}
        const QSqlQuery& query_;
    };
    void forEachRow(const QString& sql, const QVariantList& binds,
                    const std::function<void(const Row&)>& fn);

    // Transactions. A transaction begun while one is open joins it: only the
    // outermost commit or rollback reaches the database. After a failed
    // statement (or an inner rollback) the transaction can no longer commit:
    // commit() rolls everything back and throws.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return depth_ > 0; }

    // What a caller found out about the schema (how a table stores a column),
    // kept by name for this connection until one of its statements changes
    // the schema or it connects again; null when not known yet.
    QVariant schemaFact(const QString& name) const { return facts_.value(name); }
    void setSchemaFact(const QString& name, const QVariant& value) { facts_.insert(name, value); }

    // For the data layer (RecordSet) only: screens never touch QtSql.
    QSqlDatabase database() const;

    // For tests only: asked with each statement's text before it runs, with
    // "COMMIT" before a commit and "COMMITTED" after one made; a failure it
    // answers is raised as the database's own would be (a statement's rolls
    // the transaction back, so does "COMMIT"'s; "COMMITTED"'s leaves the
    // commit made, as a connection lost during COMMIT may).
    using FaultHook = std::function<std::optional<DataError>(const QString& step)>;
    static void setFaultHook(FaultHook hook);

private:
    friend class RecordSet;

    Connection(QString qtName, ConnectionValues values, std::unique_ptr<Dialect> dialect);
    static std::unique_ptr<Connection> connect(const ConnectionValues& values, bool createFile);

    // A statement that ran. A bound statement's prepared query stays with the
    // connection for the next run of the same text: PostgreSQL's driver would
    // otherwise prepare, run and deallocate it each time (three round trips).
    // The query is finished when the handle goes.
    class Ran {
    public:
        Ran(std::shared_ptr<QSqlQuery> query, bool kept) : query_(std::move(query)), kept_(kept) {}
        Ran(Ran&&) noexcept = default;
        Ran& operator=(Ran&&) = delete;
        ~Ran() {
            if (kept_ && query_)
                query_->finish();
        }
        QSqlQuery& operator*() const { return *query_; }
        QSqlQuery* operator->() const { return query_.get(); }

    private:
        std::shared_ptr<QSqlQuery> query_;
        bool kept_;
    };

    // What the catalogue says of a table, read once per connection: the
    // declared column types (SQLite) and the primary key columns.
    struct TableCatalogue {
        QHash<QString, QString> declared; // lower-case name -> declared type
        QStringList key;                  // in key order
        bool keyRead = false;
    };

    // Prepares, binds and runs a statement; a failure throws (see above).
    Ran run(const QString& sql, const QVariantList& binds);
    // A statement that changes the schema forgets what was kept of it.
    void forgetSchema();
    [[noreturn]] void fail(const QSqlQuery& query);
    [[noreturn]] void fail(const DataError& error);
    // Before each operation: a lost connection is opened again, and a doomed
    // transaction takes no more statements.
    void ready();
    // A failure with no SQLSTATE on a server: the connection is lost when a
    // trivial statement fails too.
    DataError lostOr(const DataError& error);
    QVariant bindable(const QVariant& value) const;

    QString qtName_;
    ConnectionValues values_;
    std::unique_ptr<Dialect> dialect_;
    int depth_ = 0;
    bool failed_ = false;     // a statement failed inside the open transaction
    bool rolledBack_ = false; // the failed transaction is already undone at the server
    bool lost_ = false;       // the server went away; reopen before the next operation
    bool odbc_ = false;
    QHash<QString, std::shared_ptr<QSqlQuery>> prepared_; // by statement text
    QHash<QString, TableCatalogue> catalogue_;            // by lower-case table name
    QHash<QString, QVariant> facts_;                      // see schemaFact()
};

// The text with the value of every password key ("PWD=", "Password=")
// shown as "****", and nothing else changed.
QString MaskPasswords(const QString& text);

// Scoped transaction: rolls back unless commit() was called, so a scope left
// by an error leaves nothing of its work behind.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& connection_;
    bool done_ = false;
};
