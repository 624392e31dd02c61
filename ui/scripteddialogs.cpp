/*
 * Each override records a Call tagged with its kind in calls before it answers, then takes the
 * next answer from that kind's own queue. The queues are separate, so queued answers are used in
 * the order the code under test asks for that kind.
 */
#include "scripteddialogs.h"

ScriptedDialogs& ScriptedDialogs::installNew() {
    auto dialogs = std::make_unique<ScriptedDialogs>();
    // The reference is taken before the move, which leaves dialogs empty. It stays valid only
    // while the installed object lives.
    ScriptedDialogs& ref = *dialogs;
    Dialogs::install(std::move(dialogs));
    return ref;
}

QList<ScriptedDialogs::Call> ScriptedDialogs::messages() const {
    QList<Call> found;
    for (const Call& c : calls)
        if (c.kind == QLatin1String("message"))
            found.append(c);
    return found;
}

MsgAnswer ScriptedDialogs::message(const Message& m) {
    Call c;
    c.kind = QStringLiteral("message");
    c.message = m;
    calls.append(c);
    return messageAnswers.isEmpty() ? DefaultAnswer(m) : messageAnswers.dequeue();
}

int ScriptedDialogs::errorReport(int number, const QString& description, const QString& procedure) {
    Call c;
    c.kind = QStringLiteral("error");
    c.errorNumber = number;
    c.message.text = description;
    c.procedure = procedure;
    calls.append(c);
    // An unscripted error report answers Leave, so the code under test gives up rather than
    // retrying forever.
    return errorAnswers.isEmpty() ? int(ReportAnswer::Leave) : errorAnswers.dequeue();
}

std::optional<int> ScriptedDialogs::lookup(const LookupRequest& request) {
    Call c;
    c.kind = QStringLiteral("lookup");
    c.lookup = request;
    calls.append(c);
    if (lookupKeys.isEmpty())
        return std::nullopt;
    // The key is used up even when no row matches. With keys "A" then "B", a first lookup lacking
    // row "A" picks nothing, and the next lookup looks for "B".
    const QString key = lookupKeys.dequeue();
    // The first row whose key-column text equals the key wins. A key column outside the rows'
    // columns never matches.
    for (int i = 0; i < request.rows.size(); ++i) {
        if (request.keyColumn >= 0 && request.keyColumn < request.rows.columnCount() &&
            request.rows.textView(i, request.keyColumn) == key)
            return i;
    }
    return std::nullopt;
}

void ScriptedDialogs::sheet(const SheetRequest& request) {
    Call c;
    c.kind = QStringLiteral("sheet");
    c.sheet = request;
    calls.append(c);
}

void ScriptedDialogs::hierarchy(const QString& title, const std::vector<TreeNode>& nodes) {
    Call c;
    c.kind = QStringLiteral("hierarchy");
    c.message.title = title;
    c.nodes = nodes;
    calls.append(c);
}

void ScriptedDialogs::help(const QString& guide, const QString& section) {
    Call c;
    c.kind = QStringLiteral("help");
    c.message.text = guide;
    c.message.title = section;
    calls.append(c);
}

std::optional<QString> ScriptedDialogs::saveFile(const QString& title, const QString& suggested,
                                                 const QString& filter) {
    Call c;
    c.kind = QStringLiteral("saveFile");
    c.filter = filter;
    c.message.title = title;
    c.message.text = suggested;
    calls << c;
    if (fileAnswers.isEmpty())
        return std::nullopt;
    return fileAnswers.dequeue();
}

std::optional<QString> ScriptedDialogs::password(const QString& title, const QString& label) {
    Call c;
    c.kind = QStringLiteral("password");
    c.message.title = title;
    c.message.text = label;
    calls << c;
    if (passwordAnswers.isEmpty())
        return std::nullopt;
    return passwordAnswers.dequeue();
}
