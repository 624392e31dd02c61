#pragma once

#include "dialogs.h"

#include <QQueue>

// Dialogs for tests: records every call and answers from queues. With an
// empty queue a message answers its default button, an error report answers
// Leave, a lookup picks nothing.
class ScriptedDialogs : public Dialogs {
public:
    struct Call {
        QString kind;    // "message", "error", "lookup", "sheet", "hierarchy", "help", "saveFile",
                         // "password"
        Message message; // also: error report's description in text, hierarchy's title,
                         // help's guide in text and section in title, saveFile's
                         // title and suggested path, password's title and label
        int errorNumber = 0;
        QString procedure; // error report
        QString filter;    // saveFile's file types
        LookupRequest lookup;
        SheetRequest sheet;
        std::vector<TreeNode> nodes; // hierarchy
    };

    // Installs a fresh ScriptedDialogs and answers it.
    static ScriptedDialogs& installNew();

    void answerMessage(MsgAnswer a) { messageAnswers.enqueue(a); }
    void answerError(int a) { errorAnswers.enqueue(a); }
    void pickKey(const QString& key) { lookupKeys.enqueue(key); } // row whose key column equals key
    void answerFile(const QString& path) { fileAnswers.enqueue(path); }
    void answerPassword(const QString& password) { passwordAnswers.enqueue(password); }

    QList<Call> calls;
    QList<Call> messages() const; // only the message calls
    void clear() { calls.clear(); }

    MsgAnswer message(const Message& m) override;
    int errorReport(int number, const QString& description, const QString& procedure) override;
    std::optional<int> lookup(const LookupRequest& request) override;
    void sheet(const SheetRequest& request) override;
    void hierarchy(const QString& title, const std::vector<TreeNode>& nodes) override;
    void help(const QString& guide, const QString& section) override;
    // Answers the next queued path, else nothing (the suggested one is
    // recorded in the call's message text).
    std::optional<QString> saveFile(const QString& title, const QString& suggested,
                                    const QString& filter) override;
    // Answers the next queued password, else nothing (the operator gave up).
    std::optional<QString> password(const QString& title, const QString& label) override;

private:
    QQueue<MsgAnswer> messageAnswers;
    QQueue<int> errorAnswers;
    QQueue<QString> lookupKeys;
    QQueue<QString> fileAnswers;
    QQueue<QString> passwordAnswers;
};
