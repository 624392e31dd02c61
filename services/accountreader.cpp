#include "accountreader.h"

#include "connection.h"
#include "lookupdialog.h"

#include <algorithm>

namespace {

// Top accounts read one by one; a chart with more is read whole past them.
constexpr int kTopsOneByOne = 64;

// An open ancestor: its node and its code (the code's chars live as long as
// the nodes do).
struct Open {
    int node;
    QStringView code;
};

// Hangs node i (its code given) under the nearest open ancestor whose code
// begins its own; open holds the ancestors of the previous node.
void nest(AccountNodes& nodes, int i, QStringView code, std::vector<Open>& open) {
    // Short codes compared char by char in place: the library's general
    // comparison costs more than the few chars a code has.
    while (!open.empty()) {
        const QStringView parent = open.back().code;
        if (parent.size() < code.size() && std::equal(parent.begin(), parent.end(), code.begin()))
            break;
        open.pop_back();
    }
    nodes.setParent(i, open.empty() ? -1 : open.back().node);
    open.push_back({i, code});
}

// Appends the rows of sql (code, name) to nodes, trimmed, nesting them while
// they come in code order (below top, when given). False when one did not:
// the rest came unnested.
bool appendNested(Connection& db, const QString& sql, const QVariantList& binds,
                  AccountNodes& nodes, std::optional<int> top) {
    bool sorted = true;
    std::vector<Open> open;
    if (top)
        open.push_back({*top, nodes.key(*top).mid(1)});
    QStringView previous;
    db.forEachRow(sql, binds, [&](const Connection::Row& row) {
        const QString code = row.text(0);
        const QString name = row.text(1);
        const QStringView trimmed = QStringView(code).trimmed();
        if (sorted && !previous.isNull() &&
            std::lexicographical_compare(trimmed.begin(), trimmed.end(), previous.begin(),
                                         previous.end()))
            sorted = false;
        const int i = nodes.append(u'C', trimmed, QStringView(name).trimmed());
        // The node's own copy of the code, which outlives the row.
        previous = nodes.key(i).mid(1);
        if (sorted)
            nest(nodes, i, previous, open);
    });
    return sorted;
}

// Escapes the LIKE wildcards of a code so that it matches only itself.
QString likePrefix(const QString& code) {
    QString escaped;
    escaped.reserve(code.size() + 1);
    for (QChar ch : code) {
        if (ch == u'!' || ch == u'%' || ch == u'_')
            escaped += u'!';
        escaped += ch;
    }
    return escaped + u'%';
}

// The least text above every text that begins with code, compared by
// characters; none for "".
std::optional<QString> pastBranch(QString code) {
    while (!code.isEmpty() && code.back() == QChar(0xFFFF))
        code.chop(1);
    if (code.isEmpty())
        return std::nullopt;
    code.back() = QChar(char16_t(code.back().unicode() + 1));
    return code;
}

} // namespace

AccountReader::AccountReader(Connection& db)
    : db_(db), dialect_(db.dialect()), code_(dialect_.trim(QStringLiteral("CODIGO"))) {}

AccountNodes AccountReader::all() {
    AccountNodes read;
    if (appendNested(db_,
                     QStringLiteral("SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS ORDER BY CODIGO"),
                     {}, read, {}))
        return read;
    // The database's order is the codes' order unless stored codes carry blanks
    // or the collation differs; sort only then.
    std::vector<int> order(size_t(read.size()));
    for (int i = 0; i < read.size(); ++i)
        order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return read.key(a) < read.key(b); });
    AccountNodes ordered;
    std::vector<Open> open;
    for (int i : order) {
        const int node = ordered.append(read.key(i), read.name(i));
        nest(ordered, node, ordered.key(node).mid(1), open);
    }
    return ordered;
}

bool AccountReader::readsBranches() const {
    return !dialect_.codeOrder(code_).isEmpty();
}

// What follows SELECT in a read of codes and names in code order. The codes
// come as stored: every reader trims them, and the server need not.
QString AccountReader::ordered(const QStringList& conditions) const {
    const QString where = conditions.isEmpty()
                              ? QString()
                              : QStringLiteral(" WHERE ") + conditions.join(QLatin1String(" AND "));
    return QStringLiteral("CODIGO, DESCRIPCION FROM MA_CUENTAS%1 ORDER BY %2")
        .arg(where, dialect_.codeOrder(code_));
}

// The first account whose code compares so with bound.
std::optional<AccountReader::Account> AccountReader::first(const QString& op,
                                                           const QString& bound) {
    std::optional<Account> found;
    db_.forEachRow(dialect_.selectFirst(1, ordered({dialect_.codeCompare(code_, op)})), {bound},
                   [&](const Connection::Row& row) {
                       found = Account{row.text(0).trimmed(), row.text(1).trimmed()};
                   });
    return found;
}

AccountReader::Tops AccountReader::tops(int wholeUpTo) {
    Tops tops;
    appendNested(db_, dialect_.selectFirst(wholeUpTo + 1, ordered({})), {}, tops.nodes, {});
    if (tops.nodes.size() <= wholeUpTo)
        return tops;
    tops.nodes = AccountNodes();
    // A code's branch follows it in code order: the account after the
    // branch is the next top one.
    std::optional<Account> top = first(QStringLiteral(">="), QStringLiteral(""));
    while (top) {
        if (tops.nodes.size() == kTopsOneByOne) {
            appendNested(db_,
                         QStringLiteral("SELECT ") +
                             ordered({dialect_.codeCompare(code_, QStringLiteral(">="))}),
                         {top->code}, tops.nodes, {});
            break;
        }
        const int i = tops.nodes.append(u'C', top->code, top->name);
        std::optional<Account> next = first(QStringLiteral(">"), top->code);
        if (next && next->code.startsWith(top->code)) {
            tops.unread.push_back(i);
            const std::optional<QString> past = pastBranch(top->code);
            next = past ? first(QStringLiteral(">="), *past) : std::nullopt;
        }
        top = std::move(next);
    }
    return tops;
}

// The condition that keeps the codes below code, its values added to binds.
// Compared by characters they are the range up to the first text past the
// branch, which the index on the trimmed code serves with one plan for every
// code; a LIKE with a bound pattern cannot use that index by itself.
QString AccountReader::below(const QString& code, QVariantList& binds) const {
    if (!readsBranches()) {
        binds << likePrefix(code) << int(code.size());
        return QStringLiteral("%1 LIKE ? ESCAPE '!' AND %2 > ?").arg(code_, dialect_.length(code_));
    }
    QString condition = dialect_.codeCompare(code_, QStringLiteral(">"));
    binds << code;
    if (const std::optional<QString> past = pastBranch(code)) {
        condition += QStringLiteral(" AND ") + dialect_.codeCompare(code_, QStringLiteral("<"));
        binds << *past;
    }
    return condition;
}

QString AccountReader::branchStatement(const QString& code, QVariantList& binds) const {
    return QStringLiteral("SELECT ") + ordered({below(code, binds)});
}

void AccountReader::branch(const QString& code, AccountNodes& nodes, int top) {
    QVariantList binds;
    const QString sql = branchStatement(code, binds);
    appendNested(db_, sql, binds, nodes, {top});
}

QString AccountReader::anyBelowStatement(const QString& code, QVariantList& binds) const {
    return dialect_.selectFirst(1, QStringLiteral("1 FROM MA_CUENTAS WHERE ") + below(code, binds));
}

bool AccountReader::anyBelow(const QString& code) {
    QVariantList binds;
    const QString sql = anyBelowStatement(code, binds);
    return !db_.scalar(sql, binds).isNull();
}

std::optional<QString> AccountReader::step(Step step, const QString& code) {
    const bool backwards = step == Step::Previous || step == Step::Last;
    const bool keyed = step == Step::Previous || step == Step::Next;
    const QString op = step == Step::Next ? QStringLiteral(">") : QStringLiteral("<");
    QString where, order;
    if (readsBranches()) {
        where = dialect_.codeCompare(code_, op);
        order = backwards ? dialect_.codeOrderDescending(code_) : dialect_.codeOrder(code_);
    } else {
        where = QStringLiteral("%1 %2 ?").arg(code_, op);
        order = code_ + (backwards ? QStringLiteral(" DESC") : QString());
    }
    const QString body =
        QStringLiteral("%1 FROM MA_CUENTAS%2 ORDER BY %3")
            .arg(code_, keyed ? QStringLiteral(" WHERE ") + where : QString(), order);
    const QVariant found = db_.scalar(dialect_.selectFirst(1, body),
                                      keyed ? QVariantList{code.trimmed()} : QVariantList{});
    if (found.isNull())
        return std::nullopt;
    return found.toString().trimmed();
}

AccountNodes AccountReader::matching(const QString& search) {
    AccountNodes found;
    const AccountSearch wanted(search);
    if (wanted.isEmpty())
        return found;
    // The accounts above the row being read, with their node once one below
    // them matched (-1 before).
    struct Open {
        QString code, name;
        int node = -1;
    };
    std::vector<Open> open;
    const QString order = readsBranches() ? dialect_.codeOrder(code_) : code_;
    db_.forEachRow(
        QStringLiteral("SELECT %1, DESCRIPCION FROM MA_CUENTAS ORDER BY %2").arg(code_, order), {},
        [&](const Connection::Row& row) {
            const QString code = row.text(0).trimmed();
            while (!open.empty() &&
                   !(open.back().code.size() < code.size() && code.startsWith(open.back().code)))
                open.pop_back();
            const QString name = row.text(1).trimmed();
            if (wanted.matches(code, name)) {
                int parent = -1;
                for (Open& above : open) {
                    if (above.node < 0)
                        above.node = found.append(u'C', above.code, above.name, parent);
                    parent = above.node;
                }
                open.push_back({code, name, found.append(u'C', code, name, parent)});
            } else {
                open.push_back({code, name, -1});
            }
        });
    return found;
}

QStringList AccountReader::codesBelow(const QString& code, int length) {
    QVariantList binds;
    const QString condition = below(code.trimmed(), binds);
    binds << length;
    const QString order = readsBranches() ? dialect_.codeOrder(code_) : code_;
    QStringList codes;
    db_.forEachRow(QStringLiteral("SELECT %1 FROM MA_CUENTAS WHERE %2 AND %3 = ? ORDER BY %4")
                       .arg(code_, condition, dialect_.length(code_), order),
                   binds, [&](const Connection::Row& row) { codes << row.text(0).trimmed(); });
    return codes;
}

AccountSearch::AccountSearch(const QString& search) : name_(FoldForSearch(search.trimmed())) {
    for (QChar c : search)
        if (c != u'-' && !c.isSpace())
            code_ += c;
}

bool AccountSearch::matches(QStringView code, QStringView name) const {
    if (name_.isEmpty())
        return false;
    if (!code_.isEmpty() && code.contains(code_, Qt::CaseInsensitive))
        return true;
    // Names of plain letters are compared as they are, without a folded copy.
    const bool plain =
        std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 128; });
    if (plain)
        return name.contains(name_, Qt::CaseInsensitive);
    return FoldForSearch(name.toString()).contains(name_);
}
