#pragma once

#include "rowtable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Everything that asks or tells the operator goes through Dialogs. The
// program installs QtDialogs; tests install ScriptedDialogs, which records
// every call and answers from a queue, so no test waits on a window.

enum class MsgIcon { None, Information, Question, Exclamation, Critical };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

struct Message {
    QString text;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    MsgAnswer defaultButton = MsgAnswer::Ok; // Yes for YesNo unless given
    QString title;
};

// Answers of the error report: retry the failing step, go on with the next
// one, leave the procedure.
enum ReportAnswer : int { Retry = 4, GoOn = 5, Leave = 3 };

// A list the operator picks one row from (lookups, account picker).
struct LookupRequest {
    QString title;
    QStringList columns; // headers
    RowTable rows;       // cell texts
    int keyColumn = 0;   // the column whose value a pick hands back
    // Rows shown apart (greyed, with markNote beside them), e.g. dropped
    // accounts; empty when none is.
    QList<bool> marked;
    QString markNote;
};

// A read-only table window (spreadsheet view of a query). Each column's
// heading; the cells keep their types (numbers sort and export as numbers,
// texts as shown).
//
// The rows hold each value read once. A column may show a held value made
// into another when shown (a code with its separators, a flag as "Sí" or
// "No"), so a long listing holds no second copy of it. Whatever is made must
// sort as the held values do: the sheet sorts on those.
struct SheetRequest {
    struct Shown {
        int held = 0;                                  // the column of rows shown
        std::function<QVariant(const QVariant&)> make; // none: the value as held
    };

    QString title;
    QStringList columns; // headings of the columns shown
    RowTable rows;
    QList<Shown> shown; // one per column shown; empty: the rows' columns as held

    qsizetype rowCount() const { return rows.rowCount(); }
    int heldColumn(int column) const;
    bool isMade(int column) const;
    // A cell as shown.
    QVariant value(qsizetype row, int column) const;
    QString text(qsizetype row, int column) const;
};

// One node of an account tree: its key ("C" + code), its text, and the index
// of its parent in the same list (-1 for a top node). Parents come first.
struct TreeNode {
    QString key;
    QString text;
    int parent = -1;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual MsgAnswer message(const Message& m) = 0;
    // Shows number and text with Reintentar / Ignorar / Anular; the
    // procedure's name is for the record, never shown to the operator.
    virtual int errorReport(int number, const QString& description, const QString& procedure) = 0;
    // Index of the picked row, or nothing when the operator gave up.
    virtual std::optional<int> lookup(const LookupRequest& request) = 0;
    virtual void sheet(const SheetRequest& request) = 0;
    virtual void hierarchy(const QString& title, const std::vector<TreeNode>& nodes) = 0;
    // The user guide (a Markdown file) opened at the section headed
    // `section` ("" for its top): F1 on a screen.
    virtual void help(const QString& guide, const QString& section) = 0;
    // The path of a file to write, suggested first; nothing when the
    // operator gave up (or where nobody can be asked).
    virtual std::optional<QString> saveFile(const QString& title, const QString& suggested,
                                            const QString& filter) {
        Q_UNUSED(title)
        Q_UNUSED(suggested)
        Q_UNUSED(filter)
        return std::nullopt;
    }
    // A secret the operator types without it being shown (the database
    // password); nothing when the operator gave up (or where nobody can be
    // asked).
    virtual std::optional<QString> password(const QString& title, const QString& label) {
        Q_UNUSED(title)
        Q_UNUSED(label)
        return std::nullopt;
    }

    // The installed implementation (QtDialogs until another is installed).
    static Dialogs& get();
    static void install(std::unique_ptr<Dialogs> dialogs);
};

// Title of messages that the program titles with its own name.
QString ApplicationTitle();

// The button a message answers when the operator just confirms it: its
// default button when the message offers it, else Yes (Yes/No boxes) or Ok.
MsgAnswer DefaultAnswer(const Message& m);

// Shorthand for Dialogs::get().message(...).
MsgAnswer MsgBox(const QString& text, MsgIcon icon, MsgButtons buttons, const QString& title,
                 std::optional<MsgAnswer> defaultButton = std::nullopt);
