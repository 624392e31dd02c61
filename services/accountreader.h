#pragma once

#include "accounttree.h"

#include <QString>
#include <QVariantList>
#include <optional>
#include <vector>

class Connection;

// The search of the chart's find box: a part of a name, or of a code with or
// without its separators, compared without regard to case or accents (as the
// look-up lists compare). An empty search matches nothing.
class AccountSearch {
public:
    explicit AccountSearch(const QString& search);
    bool isEmpty() const { return name_.isEmpty(); }
    bool matches(QStringView code, QStringView name) const;

private:
    QString name_; // folded
    QString code_; // without separators and blanks, empty when it cannot be a code
};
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
    // The statement branch() reads, its values added to binds.
    QString branchStatement(const QString& code, QVariantList& binds) const;

    // Whether any account lies below code (a longer code beginning with it).
    bool anyBelow(const QString& code);
    // The statement anyBelow() reads (a row when one does), its values added
    // to binds: for a read that asks it along with other questions.
    QString anyBelowStatement(const QString& code, QVariantList& binds) const;

    // The code of the account one step from code in code order, titles and
    // dropped accounts included: the first, the one before code, the one
    // after it, the last. None past either end (or in an empty chart). Each
    // is one keyed read of the code index, whatever the chart's size.
    enum class Step { First, Previous, Next, Last };
    std::optional<QString> step(Step step, const QString& code = {});

    // The accounts that match the search (see AccountMatches), each with the
    // accounts above it, nested as in all(); one forward read of the chart.
    AccountNodes matching(const QString& search);

    // The codes of the accounts directly below code at the length given
    // (dropped ones included), in code order.
    QStringList codesBelow(const QString& code, int length);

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
