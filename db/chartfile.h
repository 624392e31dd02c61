#pragma once

#include "codeformat.h"
#include "csvreader.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class Connection;

// The chart of accounts as a CSV file: written for a spreadsheet and read
// back, every row checked with the rules the chart screen applies to an
// account typed by an operator.
namespace ChartFile {

// The file's columns, in the order export writes them.
QStringList Header();

// The whole chart in code order as a CSV document (CsvWriter's format).
QByteArray Export(Connection& db);

// What the company's parameters say about account codes and flags.
struct CompanyRules {
    AccountStructure structure;
    bool letters = false;            // CUENTASALFANUMERICAS: codes may hold letters
    bool thirdLevelPostable = false; // Rubro_Imputable
    bool upper = false;              // ESCRIBE_SOLO_MAYUSCULAS: letters become capitals
    QStringList indexNames;          // Nombre_Indice1..4, "" where unnamed
    int nameSize = 30;               // characters of MA_CUENTAS.DESCRIPCION

    static CompanyRules Read(Connection& db);
};

// An account as the chart holds it: whether it is a title and, when the
// import updates accounts, its values.
struct Stored {
    bool title = false;
    QString name;
    int checkDigit = 0;
    bool adjustable = false;
    int index = 0;
    bool blocked = false;
    bool asksDueDate = false;
    bool fixedAssets = false;
    bool purchases = false;
    bool sales = false;
    bool dropped = false;
};

// One account of the file, checked. An account already in the chart starts
// from its stored values, and only the file's columns change them.
struct Account {
    int row = 0;
    QString code; // as stored: no separators
    QString name;
    bool title = false;
    int checkDigit = 0;
    bool adjustable = false;
    int index = 0; // 1..4, 0 when none
    bool blocked = false;
    bool asksDueDate = false;
    bool dueDateGiven = false; // the file has the column
    bool fixedAssets = false;
    bool purchases = false;
    bool sales = false;
    bool dropped = false;
    bool exists = false;  // in the chart already (updated)
    bool changed = false; // an existing account whose values the file changes
    Stored stored;        // what the chart holds, when it exists
};

// Checks the rows of a file, one at a time in file order, against the
// company's rules and the accounts already in the chart (keyed by the code
// in capitals). Every fault is one message "Fila N, Columna[ código]:
// reason", except a missing title: it is named once, after every row, with
// the rows that need it.
class RowChecker {
public:
    RowChecker(CompanyRules rules, QHash<QString, Stored> chart, bool update);

    // Reads the header; false with the messages when it cannot serve.
    bool setHeader(const QStringList& fields, QStringList& errors);
    // Checks one row; false with its messages when it is refused.
    bool check(const CsvReader::Record& record, Account& account, QStringList& errors);
    // After the last row: the titles that rows need and neither the chart nor
    // an earlier row holds, each once, with those rows.
    void finish(QStringList& errors) const;

private:
    QString formatted(const QString& code) const { return FormatCode(code, rules_.structure); }
    // The stored code a formatted one stands for ("1-1-01", or "1.1.01" in the
    // levels' widths), or "" when it does not read as a code.
    QString plainCode(const QString& text) const;

    CompanyRules rules_;
    QHash<QString, Stored> chart_;
    bool update_;
    QHash<QString, int> columns_;           // column key -> position in the row
    QList<bool> named_;                     // whether the header names each position
    QHash<QString, QPair<int, bool>> file_; // code -> (row, title) of the rows read so far
    QMap<QString, QList<int>> missing_;     // missing title -> the rows that need it
    QSet<QString> untyped_;                 // codes of the rows read so far refused for their type
};

struct ImportOptions {
    bool dryRun = false; // check and report, write nothing
    bool update = false; // update name and flags of accounts already in the chart
    CsvReader::Encoding encoding = CsvReader::Encoding::Detect;
};

struct ImportReport {
    int added = 0;
    int updated = 0;
    int unchanged = 0;    // accounts of the file that already hold its values
    int refused = 0;      // rows with at least one fault
    QStringList errors;   // at most MaxErrors messages
    int errorCount = 0;   // every fault, listed or not
    bool written = false; // the accounts reached the database
    static constexpr int MaxErrors = 200;
};

// Adds the file's accounts to the chart: all of them in one transaction,
// or none when any row is refused (or with dryRun). The chart is read and
// checked inside that transaction, with other writers of MA_CUENTAS kept
// out until it ends. Database failures throw DataError and leave the chart
// as it was.
ImportReport Import(Connection& db, const QByteArray& file, const ImportOptions& options);

} // namespace ChartFile
