#pragma once

#include <QHash>
#include <QString>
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

    int CheckDigit(const QString& code) const;
    bool CheckCodeLength(const QString& code) const;
    bool CheckPostableCode(const QString& text, QString& message) const;
    bool CheckTitleCode(const QString& code) const;
    bool HasLowerLevels(const QString& code) const;
    bool HasMovements(const QString& code) const;
    bool InExtraDataRange(const QString& code) const;
    bool SubledgerAccountTest(const QString& account) const;
    QString AccountDescription(const QString& code) const;

    void FillAccountTree(AccountTree& tree) const;
    // Opens rs (updatable) on the account; true when found (rs stands on it).
    bool FindAccount(const QString& code, RecordSet& rs) const;
    void ShowHierarchies() const;
    void UpdateCashFlow(const QString& code) const;

private:
    SystemParams() = default;
    QHash<QString, QString> params_; // keys upper-cased
    QString server_, database_, connectionText_, user_, password_;
    std::array<qint16, 6> counts_{}, ends_{};
    qint16 totalCount_ = 0, totalEnd_ = 0;
};
