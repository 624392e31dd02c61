/*
 * Holds the company parameters read from TA_PARAMETROS in a hash keyed by trimmed, upper-cased
 * names, and the account-code structure that callers hand over through the level setters. The code
 * checks combine that structure with the codeformat helpers (IsLevelLength, ParentLength,
 * FormatCode) and with queries on SessionInfo's connection, so the session must be connected
 * first. The setters should run before any length or parent check: while every end is zero, no
 * length is a level length. The postable check comes in two steps: PostableCheck builds the
 * statement, the caller runs it, and PostableCheckAnswer judges the value read.
 */
#include "systemparams.h"

#include "accountreader.h"
#include "codeformat.h"
#include "dataerror.h"
#include "dialogs.h"
#include "errorreporter.h"
#include "recordset.h"
#include "sessioninfo.h"
#include "widgets.h"

#include <QTimer>
#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

// Null becomes empty text, so values read from a row can be trimmed without a null check.
QString text(const QVariant& value) {
    return ErrorReporter::instance().NullToEmpty(value);
}

// The code is passed through ReplaceText with "-" and then trimmed, so a code typed in its
// formatted form is measured as the structure's plain characters.
QString withoutSeparators(const QString& code) {
    return ErrorReporter::instance().ReplaceText(code, QStringLiteral("-")).trimmed();
}

// Maps levels 1..6 to array indexes 0..5 (level 6 gives 5); any other level throws instead of
// writing outside the arrays.
int checkedLevel(int level) {
    if (level < 1 || level > 6)
        throw std::out_of_range("nivel de cuenta fuera de 1..6");
    return level - 1;
}

// Reports a branch that could not be read; on retry its node is opened
// again, which reads it again.
void reportBranchFailure(AccountTree& tree, const QString& code, std::exception_ptr failure) {
    // The failure is rethrown only to hand ReportError a std::exception; only a Retry answer goes
    // on to read the branch again.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        if (ErrorReporter::instance().ReportError(error, QStringLiteral("TreeV_Expand")) !=
            ReportAnswer::Retry)
            return;
    }
    // The key follows the tree's "C" + code scheme; collapsing first makes the following expand
    // read the branch again.
    const QModelIndex node = tree.indexOfKey(QStringLiteral("C") + code);
    tree.collapse(node);
    tree.expand(node);
}

// Packs the four structure fields into the AccountStructure that the codeformat helpers take.
AccountStructure structureOf(const std::array<qint16, 6>& counts, qint16 totalCount,
                             const std::array<qint16, 6>& ends, qint16 totalEnd) {
    AccountStructure structure;
    structure.count = counts;
    structure.totalCount = totalCount;
    structure.end = ends;
    structure.totalEnd = totalEnd;
    return structure;
}

} // namespace

SystemParams& SystemParams::instance() {
    static SystemParams params;
    return params;
}

// Rows go into a fresh hash that replaces params_ only at the end, so a read that throws leaves
// the old values in place. With duplicate names, the last row read wins.
void SystemParams::LoadParams() {
    auto& db = SessionInfo::instance().Connection();
    RecordSet rs;
    rs.open(db, QStringLiteral("SELECT NOMBRE, VALOR FROM TA_PARAMETROS"));
    QHash<QString, QString> loaded;
    for (; !rs.eof(); rs.moveNext())
        loaded.insert(text(rs.value(QStringLiteral("NOMBRE"))).trimmed().toUpper(),
                      text(rs.value(QStringLiteral("VALOR"))).trimmed());
    params_ = std::move(loaded);
}

QString SystemParams::GetParam(const QString& name) const {
    return params_.value(name.trimmed().toUpper());
}

bool SystemParams::IsSet(const QString& name) const {
    return GetParam(name).compare(QStringLiteral("SI"), Qt::CaseInsensitive) == 0;
}

// Unlike LoadParams, the value is stored as given, untrimmed.
void SystemParams::SetParam(const QString& name, const QString& value) {
    params_.insert(name.trimmed().toUpper(), value);
}

void SystemParams::SetLevelCount(int level, qint16 count) {
    counts_[checkedLevel(level)] = count;
}
void SystemParams::SetTotalCount(qint16 count) {
    totalCount_ = count;
}
void SystemParams::SetLevelEnd(int level, qint16 end) {
    ends_[checkedLevel(level)] = end;
}
void SystemParams::SetTotalEnd(qint16 end) {
    totalEnd_ = end;
}

int SystemParams::CheckDigit(const QString& code) const {
    return CodeCheckDigit(code);
}

// With widths 1,1,2,2,0,0 the ends are 1,2,4,6,6,6: length 6 passes, 5 fails, and 0 always fails.
bool SystemParams::CheckCodeLength(const QString& code) const {
    return IsLevelLength(code.trimmed().size(),
                         structureOf(counts_, totalCount_, ends_, totalEnd_));
}

// An empty statement means either a length refusal (message set, so false) or a code without a
// parent (message empty, so true).
bool SystemParams::CheckPostableCode(const QString& text, QString& message) const {
    QVariantList binds;
    const QString sql = PostableCheck(text, binds, message);
    if (sql.isEmpty())
        return message.isEmpty();
    return PostableCheckAnswer(text, SessionInfo::instance().Connection().scalar(sql, binds),
                               message);
}

QString SystemParams::PostableCheck(const QString& text, QVariantList& binds,
                                    QString& message) const {
    message.clear();
    const QString code = withoutSeparators(text);
    if (!CheckCodeLength(code)) {
        message = QStringLiteral("La cuenta %1 no tiene una cantidad de dígitos válida").arg(code);
        return {};
    }
    return ParentTypeStatement(code, binds);
}

bool SystemParams::PostableCheckAnswer(const QString& text, const QVariant& parentType,
                                       QString& message) const {
    return ParentTypeAccepted(withoutSeparators(text), parentType, message);
}

// ParentLength takes the largest level end shorter than the code. With ends 1,2,4,6, a code
// "101003" binds "1010", while a one-character code has no parent and gets no statement.
QString SystemParams::ParentTypeStatement(const QString& code, QVariantList& binds) const {
    const int parentEnd =
        ParentLength(code.size(), structureOf(counts_, totalCount_, ends_, totalEnd_));
    if (parentEnd == 0)
        return {};
    binds << code.left(parentEnd);
    // A missing type counts as 0, so that Null means no parent.
    const Dialect& dialect = SessionInfo::instance().Connection().dialect();
    return dialect.selectFirst(1, QStringLiteral("COALESCE(TITULO, 0) FROM MA_CUENTAS WHERE %1 = ?")
                                      .arg(dialect.trim(QStringLiteral("CODIGO"))));
}

// The parent length is worked out again from the code alone. Null means no parent row was found,
// and 0 means the parent is not a title (a Null TITULO is folded to 0 by the statement's
// COALESCE). Any other value accepts the parent. Messages show the parent in its formatted form.
bool SystemParams::ParentTypeAccepted(const QString& code, const QVariant& type,
                                      QString& message) const {
    message.clear();
    const AccountStructure structure = structureOf(counts_, totalCount_, ends_, totalEnd_);
    const int parentEnd = ParentLength(code.size(), structure);
    if (parentEnd == 0)
        return true;
    const QString shown = FormatCode(code.left(parentEnd), structure);
    if (type.isNull()) {
        message = QStringLiteral("La cuenta de nivel superior %1 no existe").arg(shown);
        return false;
    }
    if (type.toInt() == 0) {
        message =
            QStringLiteral("La cuenta de nivel superior %1 no es una cuenta Título").arg(shown);
        return false;
    }
    return true;
}

// The same two steps as CheckPostableCode, but without the length check or separator removal; used
// for codes that are already plain.
bool SystemParams::ParentIsTitle(const QString& code, QString& message) const {
    message.clear();
    QVariantList binds;
    const QString sql = ParentTypeStatement(code, binds);
    if (sql.isEmpty())
        return true;
    return ParentTypeAccepted(code, SessionInfo::instance().Connection().scalar(sql, binds),
                              message);
}

// A code as long as the last level end cannot be a title and is refused with an empty message;
// when totalEnd_ is 0, every code is refused this way.
bool SystemParams::CheckTitleCode(const QString& code, QString& message) const {
    message.clear();
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty() || trimmed.size() >= totalEnd_)
        return false;
    return ParentIsTitle(trimmed, message);
}

bool SystemParams::HasLowerLevels(const QString& code) const {
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return false;
    return AccountReader(SessionInfo::instance().Connection()).anyBelow(trimmed);
}

// Selects a constant for the first matching journal line; a Null scalar means no line names the
// account.
bool SystemParams::HasMovements(const QString& code) const {
    auto& db = SessionInfo::instance().Connection();
    const Dialect& dialect = db.dialect();
    const QString body = QStringLiteral("1 FROM MV_ASIENTOS WHERE %1 = ?")
                             .arg(dialect.trim(QStringLiteral("CUENTA")));
    return !db.scalar(dialect.selectFirst(1, body), {code.trimmed()}).isNull();
}

// Column names holding "-" go through dialect.name for quoting. Every range row is scanned, and an
// empty table answers false.
bool SystemParams::InExtraDataRange(const QString& code) const {
    auto& db = SessionInfo::instance().Connection();
    const Dialect& dialect = db.dialect();
    const QString from = dialect.name(QStringLiteral("CUENTA-DESDE"));
    const QString to = dialect.name(QStringLiteral("CUENTA-HASTA"));
    RecordSet rs;
    rs.open(db, QStringLiteral("SELECT %1, %2 FROM TA_RANGOS_DATOS_ADIC").arg(from, to));
    const QString account = code.trimmed();
    for (; !rs.eof(); rs.moveNext()) {
        const QString low = text(rs.value(QStringLiteral("CUENTA-DESDE"))).trimmed();
        const QString high = text(rs.value(QStringLiteral("CUENTA-HASTA"))).trimmed();
        // The comparison is as text, so "115" lies inside "1100".."1199", and so does "11A" when
        // letters are used.
        if (account.compare(low, Qt::CaseInsensitive) >= 0 &&
            account.compare(high, Qt::CaseInsensitive) <= 0)
            return true;
    }
    return false;
}

// The totalEnd_ check keeps an unset structure from matching empty accounts.
bool SystemParams::SubledgerAccountTest(const QString& account) const {
    return totalEnd_ > 0 && account.trimmed().size() == totalEnd_;
}

QString SystemParams::AccountDescription(const QString& code) const {
    return SessionInfo::instance().LookupText(QStringLiteral("MA_CUENTAS"), code.trimmed(),
                                              QStringLiteral("DESCRIPCION"),
                                              QStringLiteral("CODIGO"));
}

// The format lambda captures the structure by value, so it stays valid after this call returns.
// readsBranches decides between loading the whole chart and loading it branch by branch.
void SystemParams::FillAccountTree(AccountTree& tree) const {
    const AccountStructure structure = structureOf(counts_, totalCount_, ends_, totalEnd_);
    auto format = [structure](const QString& code) { return FormatCode(code, structure); };
    AccountReader reader(SessionInfo::instance().Connection());
    if (!reader.readsBranches()) {
        tree.setAccounts(reader.all(), format);
        return;
    }
    // Only the top accounts are read now, and each branch when its node is
    // first opened or looked for: a large chart is on screen at once.
    AccountReader::Tops tops = reader.tops();
    tree.setAccounts(
        std::move(tops.nodes), format, std::move(tops.unread),
        [&tree](const QString& code, AccountNodes& nodes, int top) {
            // The branch reader uses the session's connection current at expand time, not the one
            // seen when the tree was filled.
            try {
                AccountReader(SessionInfo::instance().Connection()).branch(code, nodes, top);
                return true;
            } catch (const std::exception&) {
                // The view reads a branch while it lays out its
                // rows: the failure is reported once it is done.
                QTimer::singleShot(0, &tree, [&tree, code, failure = std::current_exception()] {
                    reportBranchFailure(tree, code, failure);
                });
                return false;
            }
        });
}

// CheckedName throws DataError for a table that is not a plain identifier; a bracketed name such
// as "[A-B]" arrives unbracketed and is quoted by the dialect.
bool SystemParams::FindAccount(const QString& code, RecordSet& rs, const QString& table) const {
    auto& db = SessionInfo::instance().Connection();
    rs.open(db,
            QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
                .arg(db.dialect().name(CheckedName(table)),
                     db.dialect().trim(QStringLiteral("CODIGO"))),
            {code.trimmed()}, RecordSet::Mode::Updatable);
    return !rs.eof();
}

// Each account adds two cells (code, description) to the two-column row set.
bool SystemParams::PickAccount(QString& code) const {
    const FreedMemoryReturn freed; // once the list and its rows are gone
    auto& db = SessionInfo::instance().Connection();
    LookupRequest request;
    request.title = QStringLiteral("Plan de Cuentas");
    request.columns = {QStringLiteral("Código"), QStringLiteral("Descripción")};
    request.rows.setColumnCount(2);
    db.forEachRow(QStringLiteral("SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS ORDER BY CODIGO"), {},
                  [&](const Connection::Row& row) {
                      request.rows.appendText(row.text(0).trimmed());
                      request.rows.appendText(row.text(1).trimmed());
                  });
    const std::optional<int> picked = Dialogs::get().lookup(request);
    // An index outside the rows counts as no pick, just as a cancel does, and code is left
    // unchanged.
    if (!picked || *picked < 0 || *picked >= request.rows.size())
        return false;
    code = request.rows.text(*picked, 0);
    return true;
}

// The whole chart is read at once, unlike the lazy path in FillAccountTree.
void SystemParams::ShowHierarchies() const {
    const AccountStructure structure = structureOf(counts_, totalCount_, ends_, totalEnd_);
    const AccountNodes accounts = AccountReader(SessionInfo::instance().Connection()).all();
    std::vector<TreeNode> nodes;
    nodes.reserve(size_t(accounts.size()));
    for (int i = 0; i < accounts.size(); ++i) {
        const QStringView key = accounts.key(i);
        // Keys begin with "C"; mid(1) drops it before formatting, so "C101003" shows as the
        // formatted code, two spaces, then the name.
        QString text = FormatCode(key.mid(1).toString(), structure);
        text += QLatin1String("  ");
        text += accounts.name(i);
        nodes.push_back({key.toString(), text, accounts.parent(i)});
    }
    Dialogs::get().hierarchy(QStringLiteral("Jerarquías del Plan de Cuentas"), nodes);
}

// Only counts the detail lines; a Null count would show as 0 through toInt.
void SystemParams::UpdateCashFlow(const QString& code) const {
    auto& db = SessionInfo::instance().Connection();
    const Dialect& dialect = db.dialect();
    const QString account = code.trimmed();
    const QVariant lines = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                         .arg(dialect.name(QStringLiteral("MA_CASH-DETALLE")),
                                              dialect.trim(QStringLiteral("CUENTA"))),
                                     {account});
    MsgBox(QStringLiteral(
               "La estructura de Cash-Flow de la cuenta %1 está al día: %2 líneas de detalle.")
               .arg(account)
               .arg(lines.toInt()),
           MsgIcon::Information, MsgButtons::Ok, QStringLiteral("Cash-Flow"));
}
