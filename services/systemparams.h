#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <array>

class RecordSet;
class AccountTree;

// The company's system parameters (TA_PARAMETROS) and the chart-of-accounts
// rules of the suite.
class SystemParams {
public:
    static SystemParams& instance();

    void SetServer(const QString& v) { server_ = v; }
    void SetDatabase(const QString& v) { database_ = v; }
    void SetConnectionText(const QString& v) { connectionText_ = v; }
    void SetUser(const QString& v) { user_ = v; }
    void SetPassword(const QString& v) { password_ = v; }
    // Reads the parameters of the session's database.
    void LoadParams();

    // The parameter's value ("" when absent); names match without regard to case.
    QString GetParam(const QString& name) const;
    // GetParam(name) equals "SI" without regard to case.
    bool IsSet(const QString& name) const;
    // Replaces one parameter in memory (tests, and LoadParams).
    void SetParam(const QString& name, const QString& value);

    // Code structure handed over by CargarDigitos / CargarPosiciones.
    void SetLevelCount(int level, qint16 count); // level 1..6
    void SetTotalCount(qint16 count);
    void SetLevelEnd(int level, qint16 end);
    void SetTotalEnd(qint16 end);
    qint16 LevelEnd(int level) const { return ends_[level - 1]; }

    // Modulus 11: the code's characters (digits at their value, letters A-Z in
    // either case as 10-35, anything else skipped) are weighted 2, 3, 4, 5, 6,
    // 7, 2, ... from the right, and the digit is 11 minus the sum's remainder
    // by 11, where 11 gives 0 and 10 gives 1.
    int CheckDigit(const QString& code) const;
    // True when the trimmed code's length is the end of a level of non-zero width.
    bool CheckCodeLength(const QString& code) const;
    // True when the code (separators "-" allowed) has a valid length and its
    // parent, its first characters up to the longest level end shorter than
    // it, is a title account of MA_CUENTAS (a first-level code has none);
    // otherwise false with the reason, in Spanish, in message.
    bool CheckPostableCode(const QString& text, QString& message) const;
    // CheckPostableCode in two steps, for a caller that reads the parent's
    // type along with other things. PostableCheck checks the length and gives
    // the scalar statement that reads the parent's type (Null: no parent), its
    // value added to binds; or an empty text when there is nothing to read,
    // with the length's refusal in message, or an empty message when the code
    // has no parent. PostableCheckAnswer judges the type read.
    QString PostableCheck(const QString& text, QVariantList& binds, QString& message) const;
    bool PostableCheckAnswer(const QString& text, const QVariant& parentType,
                             QString& message) const;
    // True when the trimmed code is not empty and shorter than the last level
    // end and, below the first level, its parent (as for CheckPostableCode) is
    // a title account; otherwise false, with the parent's failing reason in
    // message (empty when the length refuses it).
    bool CheckTitleCode(const QString& code, QString& message) const;
    // True when an account's trimmed code begins with the trimmed code and is longer.
    bool HasLowerLevels(const QString& code) const;
    // True when a journal line (MV_ASIENTOS, any period) names the account.
    bool HasMovements(const QString& code) const;
    // True when a TA_RANGOS_DATOS_ADIC range holds the trimmed code between its
    // bounds, both included, compared as text without regard to case.
    bool InExtraDataRange(const QString& code) const;
    // True when the trimmed account has the full length of a code (the last
    // level end): such a sub-ledger covers that one account only.
    bool SubledgerAccountTest(const QString& account) const;
    // DESCRIPCION of the account ("" when there is none).
    QString AccountDescription(const QString& code) const;

    // Every account in code order, under the nearest shorter account whose
    // code begins its own; key "C" + trimmed code, text "formatted code  name".
    void FillAccountTree(AccountTree& tree) const;
    // Opens rs (updatable) on the account's row of table (the chart itself
    // unless a table of account data is named, keyed by CODIGO as well);
    // true when found (rs stands on it).
    bool FindAccount(const QString& code, RecordSet& rs,
                     const QString& table = QStringLiteral("MA_CUENTAS")) const;
    // The account picker: every account of the chart, titles included, in code
    // order with its code and description, searchable by either; the picked
    // account's trimmed code goes into code (left as it was without a pick).
    bool PickAccount(QString& code) const;
    // The same account tree in a window of its own.
    void ShowHierarchies() const;
    // The cash-flow structure is kept by the suite's cash-flow program: this
    // writes nothing and tells the operator how many cash-flow detail lines
    // (MA_CASH-DETALLE) the account has.
    void UpdateCashFlow(const QString& code) const;

private:
    SystemParams() = default;
    // True when the code's parent, its first characters up to the longest
    // level end shorter than it, is a title account (a first-level code has
    // none); otherwise false with the reason in message.
    bool ParentIsTitle(const QString& code, QString& message) const;
    // The statement that reads the parent's type (empty: the code has none),
    // and the judgement of what it read.
    QString ParentTypeStatement(const QString& code, QVariantList& binds) const;
    bool ParentTypeAccepted(const QString& code, const QVariant& type, QString& message) const;
    QHash<QString, QString> params_; // keys upper-cased
    QString server_, database_, connectionText_, user_, password_;
    std::array<qint16, 6> counts_{}, ends_{};
    qint16 totalCount_ = 0, totalEnd_ = 0;
};
