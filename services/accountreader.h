#pragma once

#include "accounttree.h"

#include <QString>
#include <QVariantList>
#include <optional>
#include <vector>

class Connection;
class Dialect;

// Reads the chart of accounts for its trees, every account keyed "C" and its
// trimmed code, nested under the nearest account whose code begins its own;
// and whether any account lies below a code. Throws DataError when the
// database fails.
class AccountReader {
public:
    explicit AccountReader(Connection& db);

    // Every account.
    AccountNodes all();

    // Whether the database can order codes by their characters; only then
    // can the top accounts and a branch be read on their own.
    bool readsBranches() const;

    // A chart of at most wholeUpTo accounts, whole. A larger one, its top
    // accounts (those whose code no other account's code begins), each with
    // a keyed read or two that skip over its branch; unread lists those with
    // a branch below. Past the first many top accounts, the rest of the chart
    // is read in one go.
    struct Tops {
        AccountNodes nodes;
        std::vector<int> unread;
    };
    static constexpr int kWholeChart = 1000;
    Tops tops(int wholeUpTo = kWholeChart);

    // Appends the branch below code, nested under node top.
    void branch(const QString& code, AccountNodes& nodes, int top);

    // Whether any account lies below code (a longer code beginning with it).
    bool anyBelow(const QString& code);

private:
    struct Account {
        QString code;
        QString name;
    };
    QString ordered(const QStringList& conditions) const;
    QString below(const QString& code, QVariantList& binds) const;
    std::optional<Account> first(const QString& op, const QString& bound);

    Connection& db_;
    const Dialect& dialect_;
    const QString code_; // the trimmed code, as the statements compare it
};
