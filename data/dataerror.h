#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// A failure of the data layer. The numbers the screens act on have names;
// any other failure carries the database's own text.
class DataError : public std::exception {
public:
    enum Number : int {
        NoCurrentRow = 3021,   // reading or writing a field with no current row
        ItemNotFound = 3265,   // no field of that name in the row set
        ChangedByOther = 3197, // the row was changed or removed by another operator since read
        RowReferenced = 3200,  // other rows refer to this one (foreign key)
        DuplicateKey = 3022,   // a row with that key exists already
        WrongType = 3421,      // a value of the wrong type for its column
        ValueTooLong = 3163,   // a text longer than its column's defined size
        NotUpdatable = 3251,   // writing through a read-only row set
        // Failures the operator can act on; the description is the database's text.
        DatabaseBusy = 3260,     // locked or busy: another program or operator holds it
        DiskFull = 3026,         // no space left where the database writes
        ReadOnly = 3027,         // the database or its file takes no writes
        ConnectionLost = 3151,   // the server went away; the next operation connects again
        PermissionDenied = 3033, // the database user lacks the right (SQLSTATE 42501); plain text
        // Opening a PostgreSQL connection (the description says it plainly).
        PasswordRequired = 3029, // the server asks for a password and none was found
        PasswordRefused = 3028,  // the server refused the password given
        DatabaseFailure = 3146   // any other failure; the description is the database's text
    };

    DataError(int number, QString description);

    int number() const noexcept { return number_; }
    const QString& description() const noexcept { return description_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    int number_;
    QString description_;
    QByteArray utf8_;
};
